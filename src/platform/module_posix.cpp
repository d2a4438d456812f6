#include "platform/module_posix.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <string>

#include "platform/encoding.h"
#include "platform/dialog.h"
#include "platform/program.h"
#include "platform/trusted_file.h"

namespace platform {
namespace {

bool is_set(const char* name) {
  const char* value = getenv(name);
  return value && *value;
}

}  // namespace

bool desktop_display_named() { return is_set("DISPLAY") || is_set("WAYLAND_DISPLAY"); }

void* desktop_module_entry(const char* file_name, const char* symbol, const wchar_t* what) {
  std::string dir;
  try {
    dir = to_system(program_directory());
  } catch (...) {
    return nullptr;
  }
  for (const char* place : {"/", "/../lib/morvalen/"}) {
    const TrustedFile found = trusted_file(dir + place + file_name);
    if (found.trust == Trust::absent) continue;
    if (found.trust == Trust::untrusted) {
      write_log_line(std::wstring(what) + L" not loaded: " + from_system(found.reason));
      continue;
    }
    // Lazy binding, as for a program linked with GTK: binding all of GTK at once costs time.
    void* module = dlopen(found.path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) continue;  // GTK itself is not installed
    void* entry = dlsym(module, symbol);
    if (entry) return entry;
    dlclose(module);
  }
  return nullptr;
}

}  // namespace platform
