// The process entry of the view of the chores and nothing else.
#include "tasks/tasks.h"

#ifdef _WIN32
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return tasks::Main(); }
#else
#include "platform/encoding.h"

int main() {
  platform::defer_user_locale();
  return tasks::Main();
}
#endif
