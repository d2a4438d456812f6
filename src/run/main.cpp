// The process entry and nothing else: all the logic lives in the library the tests link.
#include "run/run.h"

#ifdef _WIN32
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  app_code::Main();
  return 0;
}
#else
#include <clocale>

int main() {
  // Dates, character sets and dialogs follow the user's locale.
  std::setlocale(LC_ALL, "");
  app_code::Main();
  return 0;
}
#endif
