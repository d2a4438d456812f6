/* The desktop dialog module, morvalen-gtk.so: one GTK 3 window per box.
 *
 * Written in C so that it shares no C++ runtime with the executable that loads it; its only
 * export is the entry table of platform/gtk_module.h. It uses no call that exists for one
 * windowing system only, so it works wherever GTK 3 does (X11, Wayland).
 *
 * The window looks and behaves like a Windows message box: the title, the icon of its kind,
 * the text with its line breaks and its tab-separated columns lined up, the buttons with
 * their mnemonics (pressed with or without Alt), the first one the default. Escape and the
 * close button give the box's "dismissed" answer. It asks for attention and stays above the
 * user's other windows until answered, so that a reminder shown at login cannot hide behind
 * a browser. Ctrl+C (or Ctrl+Insert) puts the whole box on the clipboard as plain text:
 *
 *   ---------------------------
 *   <title>
 *   ---------------------------
 *   <text, tabs kept>
 *   ---------------------------
 *   Yes   No   Cancel
 *   ---------------------------
 */
#include <gtk/gtk.h>
#include <string.h>

#include "platform/gtk_module.h"

#define EXPORT __attribute__((visibility("default")))

/* Text columns are this far apart; a text longer than kWrapChars characters wraps at about
 * that width. */
enum { kColumnGap = 12, kWrapChars = 72, kIconGap = 16, kBorder = 14 };

/* Room a title bar takes beside the title (its buttons), and the widest a box grows for
 * its title. */
enum { kTitleBarExtra = 120, kTitleWidthLimit = 900 };

static const char kRule[] = "---------------------------\n";

struct shown_box {
  GString* copy;     /* the clipboard text of Ctrl+C */
  gboolean presented; /* raised with a display timestamp once one arrived */
};

static int open_display(void) {
  static int state = -1; /* GTK can be initialised once per process: remember the outcome */
  if (state < 0) {
    g_set_prgname("morvalen");
    g_set_application_name("Morvalen");
    state = gtk_init_check(NULL, NULL) ? 1 : 0;
  }
  return state;
}

static void display_beep(void) {
  GdkDisplay* display = gdk_display_get_default();
  if (display) gdk_display_beep(display);
}

static const char* icon_name(const char* kind, const char** accessible_name) {
  static const struct { const char* kind; const char* icon; const char* name; } icons[] = {
      {"error", "dialog-error", "Error"},
      {"question", "dialog-question", "Question"},
      {"warning", "dialog-warning", "Warning"},
      {"information", "dialog-information", "Information"},
  };
  if (kind)
    for (size_t i = 0; i < G_N_ELEMENTS(icons); ++i)
      if (strcmp(kind, icons[i].kind) == 0) {
        *accessible_name = icons[i].name;
        return icons[i].icon;
      }
  return NULL;
}

/* A button's name as the clipboard shows it: the label without its mnemonic marks. */
static void append_button_name(GString* out, const char* label) {
  for (const char* p = label; *p; ++p) {
    if (*p == '_') {
      if (p[1] != '_') continue;
      ++p;
    }
    g_string_append_c(out, *p);
  }
}

static GString* clipboard_text(const struct morvalen_gtk_box* box) {
  GString* out = g_string_new(kRule);
  g_string_append_printf(out, "%s\n%s%s\n%s", box->title, kRule, box->text, kRule);
  for (int i = 0; i < box->button_count; ++i) {
    if (i) g_string_append(out, "   ");
    append_button_name(out, box->buttons[i].label);
  }
  g_string_append_printf(out, "\n%s", kRule);
  return out;
}

static GtkWidget* text_label(const char* text) {
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
  /* Only a long line may wrap: a wrapping label is measured again for every width tried,
   * which costs a box of many short lines much of its start. */
  if (g_utf8_strlen(text, -1) > kWrapChars) {
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(label), kWrapChars);
  }
  return label;
}

/* The text as a grid: one row per line, one column per tab-separated field, so that the
 * fields after a tab start at the same place on every line, as tab stops would put them.
 * A line without a tab spans the whole width; the last field of a line spans the columns
 * it does not use. */
static GtkWidget* text_grid(const char* text) {
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_column_spacing(GTK_GRID(grid), kColumnGap);
  gchar** lines = g_strsplit(text, "\n", -1);
  int columns = 1;
  for (gchar** line = lines; *line; ++line) {
    int fields = 1;
    for (const char* p = *line; *p; ++p) fields += *p == '\t';
    if (fields > columns) columns = fields;
  }
  int row = 0;
  for (gchar** line = lines; *line; ++line, ++row) {
    gchar** fields = g_strsplit(*line, "\t", -1);
    int column = 0;
    for (gchar** field = fields; *field; ++field, ++column) {
      const int span = field[1] ? 1 : columns - column;
      gtk_grid_attach(GTK_GRID(grid), text_label(*field), column, row, span, 1);
    }
    if (!fields[0]) gtk_grid_attach(GTK_GRID(grid), text_label(""), 0, row, columns, 1);
    g_strfreev(fields);
  }
  g_strfreev(lines);
  return grid;
}

static gboolean on_key_press(GtkWidget* window, GdkEventKey* event, gpointer data) {
  struct shown_box* shown = data;
  const GdkModifierType mods = event->state & gtk_accelerator_get_default_mod_mask();
  const guint key = gdk_keyval_to_lower(event->keyval);
  if (mods == GDK_CONTROL_MASK && (key == GDK_KEY_c || key == GDK_KEY_Insert)) {
    GtkClipboard* clipboard = gtk_clipboard_get_for_display(gtk_widget_get_display(window),
                                                            GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(clipboard, shown->copy->str, (gint)shown->copy->len);
    /* Hand the text to the desktop's clipboard manager, if any, so that it outlives us. */
    gtk_clipboard_store(clipboard);
    return TRUE;
  }
  /* A message box answers its letters without Alt, too. */
  if (mods == 0 && gtk_window_mnemonic_activate(GTK_WINDOW(window), key, GDK_MOD1_MASK))
    return TRUE;
  return FALSE;
}

/* The first event that carries the display's time lets the window ask to be raised and
 * focused with a real timestamp, which focus-stealing prevention honours. */
static gboolean on_property_notify(GtkWidget* window, GdkEventProperty* event, gpointer data) {
  struct shown_box* shown = data;
  if (!shown->presented && event->time != GDK_CURRENT_TIME) {
    shown->presented = TRUE;
    gtk_window_present_with_time(GTK_WINDOW(window), event->time);
  }
  return FALSE;
}

static gboolean on_focus_in(GtkWidget* window, GdkEvent* event, gpointer data) {
  (void)event;
  (void)data;
  gtk_window_set_urgency_hint(GTK_WINDOW(window), FALSE);
  return FALSE;
}

/* As wide as its title, so that the window manager need not cut the title short (the title
 * bar's font is often bold: count a sixth more). Measured once the window knows its screen
 * and style, so that the measuring uses the very font the labels are drawn with. */
static void on_realize(GtkWidget* window, gpointer body) {
  PangoLayout* layout = gtk_widget_create_pango_layout(window, gtk_window_get_title(GTK_WINDOW(window)));
  int title_width = 0;
  pango_layout_get_pixel_size(layout, &title_width, NULL);
  g_object_unref(layout);
  title_width = title_width * 7 / 6 + kTitleBarExtra;
  gtk_widget_set_size_request(GTK_WIDGET(body), MIN(title_width, kTitleWidthLimit), -1);
}

static GtkWidget* new_dialog(const struct morvalen_gtk_box* box) {
  /* Buttons belong at the bottom, as in every message box, whatever the desktop's habit. */
  GtkWidget* dialog = g_object_new(GTK_TYPE_DIALOG, "use-header-bar", FALSE, NULL);
  GtkWindow* window = GTK_WINDOW(dialog);
  gtk_window_set_title(window, box->title);
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(window, TRUE);
  gtk_window_set_urgency_hint(window, TRUE);
  atk_object_set_role(gtk_widget_get_accessible(dialog), ATK_ROLE_ALERT);

  GtkWidget* body = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kIconGap);
  gtk_container_set_border_width(GTK_CONTAINER(body), kBorder);
  const char* accessible_name = NULL;
  const char* icon = icon_name(box->icon, &accessible_name);
  if (icon) {
    GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    atk_object_set_name(gtk_widget_get_accessible(image), accessible_name);
    gtk_box_pack_start(GTK_BOX(body), image, FALSE, FALSE, 0);
  }
  GtkWidget* grid = text_grid(box->text);
  gtk_widget_set_valign(grid, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(body), grid, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), body, TRUE, TRUE, 0);

  for (int i = 0; i < box->button_count; ++i)
    gtk_dialog_add_button(GTK_DIALOG(dialog), box->buttons[i].label, box->buttons[i].answer);
  if (box->button_count > 0) {
    GtkWidget* first = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), box->buttons[0].answer);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), box->buttons[0].answer);
    gtk_widget_grab_focus(first);
    /* Keep the buttons off the window's edges, as the text is. */
    GtkWidget* row = gtk_widget_get_parent(first);
    gtk_widget_set_margin_start(row, kBorder);
    gtk_widget_set_margin_end(row, kBorder);
    gtk_widget_set_margin_bottom(row, kBorder);
  }
  g_signal_connect(dialog, "realize", G_CALLBACK(on_realize), body);

  gtk_widget_show_all(body);
  return dialog;
}

static int show_box(const struct morvalen_gtk_box* box) {
  struct shown_box shown = {clipboard_text(box), FALSE};
  GtkWidget* dialog = new_dialog(box);
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(on_key_press), &shown);
  g_signal_connect(dialog, "property-notify-event", G_CALLBACK(on_property_notify), &shown);
  g_signal_connect(dialog, "focus-in-event", G_CALLBACK(on_focus_in), NULL);
  gtk_widget_add_events(dialog, GDK_PROPERTY_CHANGE_MASK);
  gtk_window_present(GTK_WINDOW(dialog));

  int answer = box->dismissed;
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  for (int i = 0; i < box->button_count; ++i)
    if (response == box->buttons[i].answer) answer = response;

  gtk_widget_destroy(dialog);
  /* Let the window disappear before the next box comes or the program ends. */
  while (gtk_events_pending()) gtk_main_iteration();
  g_string_free(shown.copy, TRUE);
  return answer;
}

EXPORT const struct morvalen_gtk_entry* morvalen_gtk_entry_v1(void) {
  static const struct morvalen_gtk_entry entry = {open_display, display_beep, show_box};
  return &entry;
}
