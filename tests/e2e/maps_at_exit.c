/* Preloaded into a run of the program by the end-to-end tests: when the process ends, it
 * copies /proc/self/maps (the files mapped into it at that moment) to the file named by
 * MORVALEN_MAPS_OUT, so a test can see which libraries the run loaded. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char* out;

/* Only the program itself reports: the processes it starts (a task's command, or the
 * sanitizers' symbolizer in a checked build) would write their own maps over its. */
__attribute__((constructor)) static void take_over(void) {
  const char* name = getenv("MORVALEN_MAPS_OUT");
  if (name) out = strdup(name);
  unsetenv("MORVALEN_MAPS_OUT");
  unsetenv("LD_PRELOAD");
}

__attribute__((destructor)) static void copy_maps(void) {
  if (!out) return;
  FILE* from = fopen("/proc/self/maps", "r");
  FILE* to = fopen(out, "w");
  if (from && to) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, from)) > 0) fwrite(buffer, 1, n, to);
  }
  if (from) fclose(from);
  if (to) fclose(to);
}
