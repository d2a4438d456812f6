/* The plain C interface between morvalen-tasks and its window module, morvalen-tasks-gtk.so.
 *
 * As with the dialogs (gtk_module.h), the executable links no GTK: it opens the module with
 * dlopen only when the window is to be shown. Only C types cross, all texts are UTF-8, and
 * nothing may throw across. The executable decides what the window holds; the module draws
 * it and reports which action the user chose.
 */
#ifndef MORVALEN_PLATFORM_VIEW_GTK_MODULE_H
#define MORVALEN_PLATFORM_VIEW_GTK_MODULE_H

#ifdef __cplusplus
extern "C" {
#endif

#define MORVALEN_VIEW_MODULE_FILE "morvalen-tasks-gtk.so"
#define MORVALEN_VIEW_ENTRY "morvalen_view_entry_v1"

/* The columns of a task row, and of a problem row. */
enum { MORVALEN_VIEW_TASK_COLUMNS = 6, MORVALEN_VIEW_PROBLEM_COLUMNS = 3 };

/* The actions the user can pick; 0 is Close (also Escape and the window's close button). */
enum { MORVALEN_VIEW_CLOSE = 0, MORVALEN_VIEW_ASK_NOW = 1, MORVALEN_VIEW_EDIT = 2 };

struct morvalen_view {
  const char* title;
  const char* heading;  /* the settings file and what the table says, lines separated by "\n" */
  const char* const* task_headers;     /* MORVALEN_VIEW_TASK_COLUMNS texts */
  const char* const* tasks;            /* task_count rows of MORVALEN_VIEW_TASK_COLUMNS texts */
  const int* due;                      /* task_count flags: the row is due now */
  int task_count;
  const char* const* problem_headers;  /* MORVALEN_VIEW_PROBLEM_COLUMNS texts */
  const char* const* problems;         /* problem_count rows of MORVALEN_VIEW_PROBLEM_COLUMNS */
  int problem_count;
  const char* ask_label;   /* "_Ask now", or NULL for no such button */
  const char* edit_label;  /* "_Edit settings" or "_Create settings" */
  const char* close_label;
};

struct morvalen_view_entry {
  /* Connects to the desktop display; 0 when there is none GTK can use. */
  int (*open)(void);
  /* Shows the window (or, when it is up already, puts the new content into it), waits until
   * the user picks an action and returns it. The window stays up, unable to take input,
   * until the next show or finish. Call only after open() answered 1. */
  int (*show)(const struct morvalen_view* view);
  /* Takes the window down. */
  void (*finish)(void);
};

typedef const struct morvalen_view_entry* (*morvalen_view_entry_fn)(void);

#ifdef __cplusplus
}
#endif

#endif
