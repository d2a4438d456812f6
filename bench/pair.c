/* Paired timing of two commands: A and B run in turn, A B A B ..., each with empty input
   and its output thrown away, so that a drift of the machine's speed touches both alike.
   Prints, as one line of key=value words: the median wall time of each (milliseconds), the
   median of the pairwise ratios A/B, and the median peak memory of each (KiB, the
   process's own maximum resident set).

   usage: pair RUNS A-program [A-args...] -- B-program [B-args...] */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* Runs argv once: wall milliseconds and peak KiB; exits the whole program on failure. */
static void run_once(char **argv, double *wall, long *peak_kib) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const double start = now_ms();
  if (posix_spawn(&pid, argv[0], &actions, NULL, argv, environ) != 0) {
    fprintf(stderr, "pair: cannot start %s\n", argv[0]);
    exit(2);
  }
  int status;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) {
    perror("pair: wait4");
    exit(2);
  }
  *wall = now_ms() - start;
  *peak_kib = usage.ru_maxrss;
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status)) {
    fprintf(stderr, "pair: %s ended abnormally\n", argv[0]);
    exit(2);
  }
}

static int by_value(const void *a, const void *b) {
  const double x = *(const double *)a, y = *(const double *)b;
  return (x > y) - (x < y);
}

static double median(double *v, int n) {
  qsort(v, n, sizeof *v, by_value);
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int main(int argc, char **argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: pair RUNS A [args] -- B [args]\n");
    return 2;
  }
  const int runs = atoi(argv[1]);
  char **a = argv + 2, **b = NULL;
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) {
      argv[i] = NULL;
      b = argv + i + 1;
      break;
    }
  }
  if (runs < 1 || !b || !*b) {
    fprintf(stderr, "usage: pair RUNS A [args] -- B [args]\n");
    return 2;
  }
  double *wa = malloc(sizeof(double) * runs), *wb = malloc(sizeof(double) * runs);
  double *ratio = malloc(sizeof(double) * runs);
  double *pa = malloc(sizeof(double) * runs), *pb = malloc(sizeof(double) * runs);
  double w;
  long kib;
  run_once(a, &w, &kib); /* warm-up: caches, page tables of the files */
  run_once(b, &w, &kib);
  for (int i = 0; i < runs; ++i) {
    run_once(a, &wa[i], &kib);
    pa[i] = (double)kib;
    run_once(b, &wb[i], &kib);
    pb[i] = (double)kib;
    ratio[i] = wa[i] / wb[i];
  }
  const double ma = median(pa, runs), mb = median(pb, runs);
  printf("wall_a=%.3f wall_b=%.3f ratio=%.3f peak_a=%.0f peak_b=%.0f\n", median(wa, runs),
         median(wb, runs), median(ratio, runs), ma, mb);
  return 0;
}
