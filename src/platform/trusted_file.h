// Linux only: whether a file may be loaded as code into this process.
//
// A module that is loaded runs with all the rights of the user who runs the program, root
// included. So it must be a file that nobody but root and this user could have put there
// or changed: the file and every folder on the way to it from the root. A folder others may
// write is still safe when its sticky bit is set and the next step belongs to root or the
// user (others cannot rename or remove it, as in /tmp). A group counts as nobody else when it
// is the user's own group (the one named like the user, with no other members). Nothing
// here loads anything.
#pragma once

#include <string>

namespace platform {

enum class Trust { trusted, absent, untrusted };

struct TrustedFile {
  Trust trust = Trust::absent;
  std::string path;    // trusted: the file with every symbolic link resolved, to load
  std::string reason;  // untrusted: why, naming the file or folder at fault
};

// Looks at the file at path (a symbolic link is followed to its target, whose path is then
// looked at). absent when there is no such file. Never fails.
TrustedFile trusted_file(const std::string& path);

}  // namespace platform
