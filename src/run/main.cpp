// The process entry and nothing else: all the logic lives in the library the tests link.
#include "run/run.h"

#ifdef _WIN32
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  app_code::Main();
  return 0;
}
#else
#include "platform/encoding.h"

int main() {
  // Dates, character sets and dialogs follow the user's locale, which is set when one of
  // them first needs it: a silent run of ASCII texts and ISO dates never does.
  platform::defer_user_locale();
  app_code::Main();
  return 0;
}
#endif
