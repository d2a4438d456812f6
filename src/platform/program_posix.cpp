// Linux facts about the running executable. The product facts are compiled in from the
// project definition; the rest comes from /proc/self and the dynamic loader.
#include "platform/program.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "platform/encoding.h"

namespace platform {
namespace {

// The executable's own path with every symbolic link resolved. The kernel's link
// /proc/self/exe already names it so, which one readlink tells; realpath, which walks the
// path one component at a time, answers where that link cannot be read or names a file
// deleted since.
std::string executable_path() {
  char link[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", link, sizeof link);
  constexpr std::string_view kDeleted = " (deleted)";
  if (n > 0 && static_cast<std::size_t>(n) < sizeof link && link[0] == '/') {
    const std::string_view path(link, static_cast<std::size_t>(n));
    if (path.size() < kDeleted.size() ||
        path.substr(path.size() - kDeleted.size()) != kDeleted)
      return std::string(path);
  }
  std::unique_ptr<char, decltype(&free)> resolved(realpath("/proc/self/exe", nullptr), &free);
  if (!resolved) throw globals::Failure(globals::kErrInvalidCall, system_error_text(errno));
  return resolved.get();
}

}  // namespace

std::wstring program_directory() {
  const std::string path = executable_path();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    throw globals::Failure(globals::kErrInvalidCall, L"The program directory is unknown");
  return from_system(slash == 0 ? std::string("/") : path.substr(0, slash));
}

std::wstring executable_base_name() {
  const std::string path = executable_path();
  std::string name = path.substr(path.rfind('/') + 1);
  // The last extension goes, as on Windows; a leading dot is part of the name, not one.
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return from_system(name);
}

VersionInfo version_info() {
  VersionInfo info;
  info.product_name = L"" MORVALEN_PRODUCT_NAME;
  info.major = MORVALEN_VERSION_MAJOR;
  info.minor = MORVALEN_VERSION_MINOR;
  info.description = L"" MORVALEN_DESCRIPTION;
  info.copyright = L"" MORVALEN_COPYRIGHT;
  return info;
}

std::wstring command_line_arguments() {
  // /proc/self/cmdline holds the arguments exactly as they were passed, each ended by a NUL,
  // which spares the entry point from handing argv down to us.
  // (Plain reads rather than C stdio or a C++ stream: both would set up buffers and
  // machinery that a silent run has no other use for.)
  const int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw globals::Failure(globals::kErrInvalidCall, L"The command line cannot be read");
  std::string all;
  char chunk[4096];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) != 0) {
    if (n > 0) {
      all.append(chunk, static_cast<std::size_t>(n));
    } else if (errno != EINTR) {
      close(fd);
      throw globals::Failure(globals::kErrInvalidCall, L"The command line cannot be read");
    }
  }
  close(fd);
  std::string joined;
  std::size_t start = all.find('\0');  // end of argv[0]
  if (start == std::string::npos) return {};
  ++start;
  bool first = true;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    if (!first) joined += ' ';
    joined.append(all, start, end - start);
    first = false;
    start = end + 1;
  }
  return from_system(joined);
}

bool is_hosted_run() {
  // Windows asks whether a module named like our executable is loaded. Here the same
  // question is whether this very code lives in the process's main executable or in some
  // shared object that another program has loaded.
  try {
    Dl_info info;
    link_map* ours = nullptr;
    if (dladdr1(reinterpret_cast<void*>(&is_hosted_run), &info, reinterpret_cast<void**>(&ours),
                RTLD_DL_LINKMAP) == 0 ||
        ours == nullptr)
      return false;
    // The loader's list of loaded objects begins with the main executable.
    const link_map* main_map = _r_debug.r_map;
    if (main_map == nullptr) return false;
    return ours != main_map;
  } catch (...) {
    return false;
  }
}

wchar_t path_separator() { return L'/'; }

std::wstring user_config_directory() {
  // The XDG base directory rules: a relative XDG_CONFIG_HOME is invalid and ignored.
  auto absolute = [](const char* value) -> std::string {
    if (value == nullptr || value[0] != '/') return {};
    std::string dir = value;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
  };
  std::string dir = absolute(getenv("XDG_CONFIG_HOME"));
  if (dir.empty()) {
    const std::string home = absolute(getenv("HOME"));
    if (home.empty()) return {};
    dir = (home == "/" ? std::string() : home) + "/.config";
  }
  return from_system(dir);
}

}  // namespace platform
