/* wait-mapped COMMAND [ARG...]: starts COMMAND and prints, in milliseconds, how long it
 * took until the command's first top-level window was mapped on the X display; then ends
 * the command. Exit status 1 when the command ended without mapping a window. */
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double ms_since(const struct timespec* start) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start->tv_sec) * 1e3 + (now.tv_nsec - start->tv_nsec) / 1e6;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: wait-mapped COMMAND [ARG...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "wait-mapped: cannot open the display\n");
    return 2;
  }
  /* Without a window manager every top-level window is a child of the root: its mapping
   * is a MapNotify on the root. */
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t child = fork();
  if (child == 0) {
    close(ConnectionNumber(display));
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) {
        printf("%.3f\n", ms_since(&start));
        fflush(stdout);
        kill(child, SIGTERM);
        waitpid(child, &status, 0);
        return 0;
      }
    }
    if (waitpid(child, &status, WNOHANG) == child) {
      fprintf(stderr, "wait-mapped: %s ended without a window\n", argv[1]);
      return 1;
    }
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(display), &fds);
    struct timeval tick = {0, 20000};
    select(ConnectionNumber(display) + 1, &fds, NULL, NULL, &tick);
  }
}
