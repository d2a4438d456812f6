/* Starts a program without the test's fake clock: plain_exec PROGRAM ARGS...
 *
 * The scenarios fake the clock by preloading libfaketime into Morvalen, and Morvalen hands
 * its environment on to the commands it starts, as it should. A started command would then
 * load libfaketime as well, and libfaketime ends a process whose parent (the run that made
 * its shared clock) has already gone: a task command that starts after a quick last answer
 * would silently never run. Linked statically, this helper loads no preloaded library
 * itself; it drops the preload and runs the command. Built for the tests only.
 */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fputs("usage: plain_exec PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  unsetenv("LD_PRELOAD");
  execvp(argv[1], argv + 1);
  perror(argv[1]);
  return 127;
}
