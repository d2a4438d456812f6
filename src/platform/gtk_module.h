/* The plain C interface between the Linux executable and its desktop dialog module,
 * morvalen-gtk.so.
 *
 * The executable links no GTK: it opens the module with dlopen only when a box must be
 * shown, so a run with nothing to say never maps a GTK library. Only C types cross this
 * interface, and nothing the module does may throw across it: the executable may carry its
 * own C++ runtime, and the module must not depend on sharing it. All texts are UTF-8.
 *
 * The executable decides what a box holds (the button set, the answer to Escape and the
 * close button, the icon kind); the module only draws it and reports the answer.
 */
#ifndef MORVALEN_PLATFORM_GTK_MODULE_H
#define MORVALEN_PLATFORM_GTK_MODULE_H

#ifdef __cplusplus
extern "C" {
#endif

/* The file name of the module, looked for beside the executable and in ../lib/morvalen. */
#define MORVALEN_GTK_MODULE_FILE "morvalen-gtk.so"

/* The name of the one exported symbol; the number changes whenever the table changes. */
#define MORVALEN_GTK_ENTRY "morvalen_gtk_entry_v1"

struct morvalen_gtk_button {
  const char* label; /* with its mnemonic: "_Yes" */
  int answer;        /* the answer code returned when it is pressed */
};

struct morvalen_gtk_box {
  const char* title;
  const char* text;  /* lines separated by "\n"; a tab separates the columns of a line */
  const char* icon;  /* "error", "question", "warning", "information", or NULL for none */
  const struct morvalen_gtk_button* buttons; /* the first is the default */
  int button_count;
  int dismissed;     /* the answer to Escape and to the window's close button */
};

struct morvalen_gtk_entry {
  /* Connects to the desktop display; 0 when there is none GTK can use. May be called again
   * and answers the same. */
  int (*open)(void);
  /* The display's own bell. Call only after open() answered 1. */
  void (*beep)(void);
  /* Shows the box, waits for the user and returns the answer code. Call only after open()
   * answered 1. */
  int (*show)(const struct morvalen_gtk_box* box);
};

/* The type of the exported symbol: it returns the module's table (never NULL). */
typedef const struct morvalen_gtk_entry* (*morvalen_gtk_entry_fn)(void);

#ifdef __cplusplus
}
#endif

#endif
