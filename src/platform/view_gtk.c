/* The window of the view of the chores, morvalen-tasks-gtk.so: GTK 3, loaded by
 * morvalen-tasks only when the window is to be shown (see view_gtk_module.h).
 *
 * One window: a heading, the table of tasks (the due ones in bold), the table of problems,
 * and the action buttons, Close the default. Everything is reached with the keyboard: Tab
 * moves between the tables and buttons, the arrows within a table, the underlined letters
 * (with or without Alt) press a button, Escape closes. The tables' words are the program's;
 * GTK's own (tooltips, the input method menu) follow the desktop's language.
 */
#include <gtk/gtk.h>

#include "platform/view_gtk_module.h"

/* Keeps the symbol visible to dlsym even when the module is built with hidden visibility. */
#define EXPORT __attribute__((visibility("default")))

enum { kBorder = 12, kSpacing = 8, kWidth = 980, kTaskRows = 12 };

/* The state of one window. The signal handlers get a pointer to it as their data, so it must live
   as long as the widgets do. */
struct view_window {
  GtkWidget* window;
  GtkWidget* heading;
  GtkListStore* tasks;
  GtkListStore* problems;
  GtkWidget* problems_box;
  GtkWidget* ask;
  GtkWidget* edit;
  GtkWidget* close;
  GtkTreeView* task_view;
  GtkTreeView* problem_view;
  GMainLoop* loop;
  int action;
};

/* NULL before the first show_view and again after finish; there is one window at a time. */
static struct view_window* shown = NULL;

/* Tries the display once and remembers the answer: -1 is untried, 0 failed, 1 ready.
   gtk_init_check reports a missing display, where gtk_init would end the program. */
static int open_display(void) {
  static int state = -1;
  if (state < 0) {
    g_set_prgname("morvalen-tasks");
    g_set_application_name("Morvalen tasks");
    state = gtk_init_check(NULL, NULL) ? 1 : 0;
  }
  return state;
}

/* The action is stored before the loop is told to quit, because show_view reads it after
   g_main_loop_run returns. */
static void pick(struct view_window* w, int action) {
  w->action = action;
  if (g_main_loop_is_running(w->loop)) g_main_loop_quit(w->loop);
}

static void on_ask(GtkButton* b, gpointer data) { (void)b; pick(data, MORVALEN_VIEW_ASK_NOW); }
static void on_edit(GtkButton* b, gpointer data) { (void)b; pick(data, MORVALEN_VIEW_EDIT); }
static void on_close(GtkButton* b, gpointer data) { (void)b; pick(data, MORVALEN_VIEW_CLOSE); }

/* Returning TRUE stops GTK's default handling, which would destroy the window while shown still
   points to its widgets. */
static gboolean on_delete(GtkWidget* window, GdkEvent* event, gpointer data) {
  (void)window;
  (void)event;
  pick(data, MORVALEN_VIEW_CLOSE);
  return TRUE; /* the window goes when finish() is called */
}

static gboolean on_key_press(GtkWidget* window, GdkEventKey* event, gpointer data) {
  /* The mask drops Caps Lock and Num Lock from the state, so a key pressed with either of them on
     still counts as unmodified. */
  const GdkModifierType mods = event->state & gtk_accelerator_get_default_mod_mask();
  if (mods == 0 && event->keyval == GDK_KEY_Escape) {
    pick(data, MORVALEN_VIEW_CLOSE);
    return TRUE;
  }
  /* The buttons' letters work without Alt too, except while a table is searched. */
  if (mods == 0 && !GTK_IS_ENTRY(gtk_window_get_focus(GTK_WINDOW(window))) &&
      gtk_window_mnemonic_activate(GTK_WINDOW(window), gdk_keyval_to_lower(event->keyval),
                                   GDK_MOD1_MASK))
    return TRUE;
  /* A key not used here goes on to GTK's own handling, which moves the focus and the table cursor. */
  return FALSE;
}

/* wrap_width: the width at which the cells of the later columns wrap (0: never). */
static GtkTreeView* new_table(GtkListStore* store, int columns, gboolean with_weight,
                              const char* name, int wrap_width) {
  /* The first `columns` columns of the store hold the texts. With with_weight, the store needs one
     more integer column right after them, at index `columns`, which sets the font weight of each
     cell in the row. */
  GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), TRUE);
  /* Typing in the table searches its first column. */
  gtk_tree_view_set_search_column(GTK_TREE_VIEW(view), 0);
  /* The table has no visible caption, so this is the name a screen reader gets. */
  atk_object_set_name(gtk_widget_get_accessible(view), name);
  for (int i = 0; i < columns; ++i) {
    GtkCellRenderer* cell = gtk_cell_renderer_text_new();
    if (wrap_width > 0 && i > 0)
      g_object_set(cell, "wrap-mode", PANGO_WRAP_WORD_CHAR, "wrap-width", wrap_width, NULL);
    GtkTreeViewColumn* column =
        with_weight ? gtk_tree_view_column_new_with_attributes("", cell, "text", i, "weight", columns, NULL)
                    : gtk_tree_view_column_new_with_attributes("", cell, "text", i, NULL);
    gtk_tree_view_column_set_resizable(column, TRUE);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
  }
  return GTK_TREE_VIEW(view);
}

/* The tree view scrolls by itself, so it goes in without a viewport; min_height keeps some rows in
   sight when the window is small. */
static GtkWidget* scrolled(GtkTreeView* view, int min_height) {
  GtkWidget* s = gtk_scrolled_window_new(NULL, NULL);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(s), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(s), GTK_SHADOW_IN);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(s), min_height);
  gtk_container_add(GTK_CONTAINER(s), GTK_WIDGET(view));
  return s;
}

/* Creating the button with a mnemonic turns on underline handling, which stays on when fill later
   sets the real label, so "_" keeps marking the letter. */
static GtkWidget* button(const char* label, GCallback on_click, struct view_window* w) {
  GtkWidget* b = gtk_button_new_with_mnemonic(label ? label : "");
  g_signal_connect(b, "clicked", on_click, w);
  return b;
}

/* Builds the window with empty tables and labels. Only the body is shown here; show_view shows the
   window itself after fill, so it first appears with its content. */
static struct view_window* new_window(void) {
  struct view_window* w = g_new0(struct view_window, 1);
  w->loop = g_main_loop_new(NULL, FALSE);
  w->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  /* A height of -1 leaves the height to what the content asks for. */
  gtk_window_set_default_size(GTK_WINDOW(w->window), kWidth, -1);
  gtk_window_set_position(GTK_WINDOW(w->window), GTK_WIN_POS_CENTER);
  g_signal_connect(w->window, "delete-event", G_CALLBACK(on_delete), w);
  g_signal_connect(w->window, "key-press-event", G_CALLBACK(on_key_press), w);

  GtkWidget* body = gtk_box_new(GTK_ORIENTATION_VERTICAL, kSpacing);
  gtk_container_set_border_width(GTK_CONTAINER(body), kBorder);
  w->heading = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(w->heading), 0.0f);
  gtk_label_set_line_wrap(GTK_LABEL(w->heading), TRUE);
  gtk_label_set_selectable(GTK_LABEL(w->heading), FALSE);
  gtk_box_pack_start(GTK_BOX(body), w->heading, FALSE, FALSE, 0);

  /* The task columns, then the font weight of the row. */
  GType task_types[MORVALEN_VIEW_TASK_COLUMNS + 1];
  for (int i = 0; i < MORVALEN_VIEW_TASK_COLUMNS; ++i) task_types[i] = G_TYPE_STRING;
  /* The weight column must stay last, since new_table and fill both find it at index
     MORVALEN_VIEW_TASK_COLUMNS. */
  task_types[MORVALEN_VIEW_TASK_COLUMNS] = G_TYPE_INT;
  w->tasks = gtk_list_store_newv(MORVALEN_VIEW_TASK_COLUMNS + 1, task_types);
  w->task_view = new_table(w->tasks, MORVALEN_VIEW_TASK_COLUMNS, TRUE, "Tasks", 0);
  gtk_box_pack_start(GTK_BOX(body), scrolled(w->task_view, 220), TRUE, TRUE, 0);

  w->problems = gtk_list_store_new(MORVALEN_VIEW_PROBLEM_COLUMNS, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
  w->problem_view = new_table(w->problems, MORVALEN_VIEW_PROBLEM_COLUMNS, FALSE, "Problems", 400);
  w->problems_box = scrolled(w->problem_view, 120);
  gtk_box_pack_start(GTK_BOX(body), w->problems_box, TRUE, TRUE, 0);

  GtkWidget* row = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(row), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(row), kSpacing);
  w->ask = button("", G_CALLBACK(on_ask), w);
  w->edit = button("", G_CALLBACK(on_edit), w);
  w->close = button("", G_CALLBACK(on_close), w);
  gtk_container_add(GTK_CONTAINER(row), w->ask);
  gtk_container_add(GTK_CONTAINER(row), w->edit);
  gtk_container_add(GTK_CONTAINER(row), w->close);
  /* Without this flag the gtk_widget_grab_default call in fill would have no effect. */
  gtk_widget_set_can_default(w->close, TRUE);
  gtk_box_pack_start(GTK_BOX(body), row, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(w->window), body);
  gtk_widget_show_all(body);
  return w;
}

/* Replaces all content of the window. GTK copies the strings it is given, so the texts in v need
   to last only for the call. */
static void fill(struct view_window* w, const struct morvalen_view* v) {
  gtk_window_set_title(GTK_WINDOW(w->window), v->title);
  gtk_label_set_text(GTK_LABEL(w->heading), v->heading);

  for (int i = 0; i < MORVALEN_VIEW_TASK_COLUMNS; ++i)
    gtk_tree_view_column_set_title(gtk_tree_view_get_column(w->task_view, i), v->task_headers[i]);
  for (int i = 0; i < MORVALEN_VIEW_PROBLEM_COLUMNS; ++i)
    gtk_tree_view_column_set_title(gtk_tree_view_get_column(w->problem_view, i), v->problem_headers[i]);

  gtk_list_store_clear(w->tasks);
  for (int r = 0; r < v->task_count; ++r) {
    GtkTreeIter it;
    gtk_list_store_append(w->tasks, &it);
    /* The cells lie row after row in one array: with six columns, row 2, column 3 is tasks[15]. */
    for (int c = 0; c < MORVALEN_VIEW_TASK_COLUMNS; ++c)
      gtk_list_store_set(w->tasks, &it, c, v->tasks[r * MORVALEN_VIEW_TASK_COLUMNS + c], -1);
    gtk_list_store_set(w->tasks, &it, MORVALEN_VIEW_TASK_COLUMNS,
                       v->due[r] ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL, -1);
  }
  gtk_list_store_clear(w->problems);
  for (int r = 0; r < v->problem_count; ++r) {
    GtkTreeIter it;
    gtk_list_store_append(w->problems, &it);
    for (int c = 0; c < MORVALEN_VIEW_PROBLEM_COLUMNS; ++c)
      gtk_list_store_set(w->problems, &it, c, v->problems[r * MORVALEN_VIEW_PROBLEM_COLUMNS + c], -1);
  }
  /* Without problems the whole box goes, scroll frame included, and the task table gets the space. */
  gtk_widget_set_visible(w->problems_box, v->problem_count > 0);
  gtk_widget_set_visible(GTK_WIDGET(w->task_view), TRUE);

  gtk_widget_set_visible(w->ask, v->ask_label != NULL);
  if (v->ask_label) gtk_button_set_label(GTK_BUTTON(w->ask), v->ask_label);
  gtk_button_set_label(GTK_BUTTON(w->edit), v->edit_label);
  gtk_button_set_label(GTK_BUTTON(w->close), v->close_label);
  gtk_widget_grab_default(w->close);
}

/* Blocks in its own main loop until a handler calls pick. open_display must have succeeded before. */
static int show_view(const struct morvalen_view* v) {
  const gboolean first = shown == NULL;
  if (first) shown = new_window();
  fill(shown, v);
  /* Undoes the insensitive state in which the previous show left the window. */
  gtk_widget_set_sensitive(shown->window, TRUE);
  if (first) {
    gtk_widget_show(shown->window);
    /* Focus is set on the first show only; an empty table could offer no row to move in, so Close
       gets it then. */
    gtk_widget_grab_focus(v->task_count > 0 ? GTK_WIDGET(shown->task_view) : shown->close);
  }
  gtk_window_present(GTK_WINDOW(shown->window));
  /* The answer if the loop ends without a pick, and it clears the action of the previous show. */
  shown->action = MORVALEN_VIEW_CLOSE;
  g_main_loop_run(shown->loop);
  /* Until the next show the window only shows: the action runs meanwhile. */
  gtk_widget_set_sensitive(shown->window, FALSE);
  while (gtk_events_pending()) gtk_main_iteration();
  return shown->action;
}

/* Does nothing when no window is up, so it may be called twice. Queued events are handled before
   the loop and the struct are freed, and clearing shown makes the next show_view build a new
   window. */
static void finish(void) {
  if (!shown) return;
  gtk_widget_destroy(shown->window);
  while (gtk_events_pending()) gtk_main_iteration();
  g_main_loop_unref(shown->loop);
  g_free(shown);
  shown = NULL;
}

/* The executable finds this function by name, so the name must match MORVALEN_VIEW_ENTRY. The
   table is static and stays valid while the module is loaded; its functions stand in the order of
   the struct's fields: open, show, finish. */
EXPORT const struct morvalen_view_entry* morvalen_view_entry_v1(void) {
  static const struct morvalen_view_entry entry = {open_display, show_view, finish};
  return &entry;
}
