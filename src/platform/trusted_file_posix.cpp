#include "platform/trusted_file.h"

#include <errno.h>
#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace platform {
namespace {

// True when the group gid has nobody in it but the user uid: the user's private group.
bool own_group(gid_t gid, uid_t uid) {
  std::vector<char> buffer(16384);
  passwd pw{};
  passwd* user = nullptr;
  if (getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &user) != 0 || !user || user->pw_gid != gid)
    return false;
  const std::string name = user->pw_name;
  std::vector<char> group_buffer(65536);
  group gr{};
  group* found = nullptr;
  if (getgrgid_r(gid, &gr, group_buffer.data(), group_buffer.size(), &found) != 0 || !found)
    return false;
  if (name != found->gr_name) return false;
  for (char** member = found->gr_mem; member && *member; ++member) {
    if (name != *member) return false;
  }
  return true;
}

std::string octal(mode_t mode) {
  char text[8];
  snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Why st (of what) is no safe step; "" when it is. next_owner: the owner of the step
// inside it, for a sticky folder; -1 for the file itself.
std::string fault_of(const std::string& what, const struct stat& st, uid_t uid, long long next_owner) {
  if (st.st_uid != 0 && st.st_uid != uid)
    return what + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  const bool group_writes = (st.st_mode & S_IWGRP) != 0 && !own_group(st.st_gid, uid);
  const bool others_write = (st.st_mode & S_IWOTH) != 0;
  if (!group_writes && !others_write) return std::string();
  const bool sticky_shelters_next = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0 &&
                                    next_owner >= 0 &&
                                    (next_owner == 0 || next_owner == static_cast<long long>(uid));
  if (sticky_shelters_next) return std::string();
  return what + " may be written by other users (mode " + octal(st.st_mode) + ")";
}

}  // namespace

TrustedFile trusted_file(const std::string& path) {
  TrustedFile result;
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) {
    if (errno == ENOENT || errno == ENOTDIR) return result;  // absent
    result.trust = Trust::untrusted;
    result.reason = path + ": " + std::strerror(errno);
    return result;
  }
  const std::string file = resolved;
  free(resolved);
  const uid_t uid = geteuid();

  struct stat st;
  if (stat(file.c_str(), &st) != 0) return result;
  result.trust = Trust::untrusted;
  if (!S_ISREG(st.st_mode)) {
    result.reason = file + " is no regular file";
    return result;
  }
  result.reason = fault_of(file, st, uid, -1);
  // Every folder up to the root; realpath left no link and no "." or ".." on the way.
  std::string step = file;
  long long inner_owner = st.st_uid;
  while (result.reason.empty() && step != "/") {
    const auto slash = step.find_last_of('/');
    step = slash == 0 ? "/" : step.substr(0, slash);
    if (stat(step.c_str(), &st) != 0) {
      result.reason = step + ": " + std::strerror(errno);
      break;
    }
    result.reason = fault_of(step, st, uid, inner_owner);
    inner_owner = st.st_uid;
  }
  if (result.reason.empty()) {
    result.trust = Trust::trusted;
    result.path = file;
  }
  return result;
}

}  // namespace platform
