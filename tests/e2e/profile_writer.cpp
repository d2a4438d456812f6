// Test helper: one of many processes writing the same settings file at once through the
// program's own profile writer, beneath the run guard (which lets only one run ask at a
// time, so whole runs no longer meet at a write of one file).
//
//   profile_writer <ini> <section> <key> <count>
//
// waits for one line on standard input (the start signal given to all writers together),
// then writes key=<section>-1 ... key=<section>-<count> into section, one write after the
// other. Exit code 0 when every write was accepted.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/private_profile.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  char go[16];
  if (std::fgets(go, sizeof go, stdin) == nullptr) return 3;
  const int count = std::atoi(argv[4]);
  for (int i = 1; i <= count; ++i) {
    if (!platform::profile_write_string(argv[1], argv[2], argv[3],
                                        std::string(argv[2]) + "-" + std::to_string(i)))
      return 1;
  }
  return 0;
}
