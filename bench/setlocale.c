/* The least a program pays that reads dates in the user's locale and may load a desktop
   module: dynamically linked to the C library, it only takes up the locale. */
#include <locale.h>

int main(void) {
  setlocale(LC_ALL, "");
  return 0;
}
