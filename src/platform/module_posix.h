// Opening a desktop module of the program (Linux): a shared object beside the executable,
// or where a system package puts it (../lib/morvalen), loaded only when it is needed.
#pragma once

#include <string>

namespace platform {

// True when a desktop display is named (DISPLAY or WAYLAND_DISPLAY).
bool desktop_display_named();

// The address of the module's entry symbol, or null when the module is absent, cannot be
// loaded (GTK not installed) or lacks the symbol. A module that others than root and this
// user could have put or changed (see trusted_file.h) is not loaded, and that is logged,
// naming it as `what` ("desktop dialogs"). Never fails.
void* desktop_module_entry(const char* file_name, const char* symbol, const wchar_t* what);

}  // namespace platform
