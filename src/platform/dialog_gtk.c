/* The desktop dialog module, morvalen-gtk.so: one GTK 3 window per box.
 *
 * Written in C so that it shares no C++ runtime with the executable that loads it; its only
 * export is the entry table of platform/gtk_module.h. It uses no call that exists for one
 * windowing system only, so it works wherever GTK 3 does (X11, Wayland).
 *
 * The window reads like the desktop's own message dialogs: the title, the icon of its kind,
 * the text with its line breaks and its tab-separated columns lined up, and the buttons in
 * GTK's order (the affirmative one at the right end, and the default), labelled with GTK's
 * own translations and their mnemonics, pressed with Alt and the underlined letter. Escape
 * and the close button give the box's "dismissed" answer. Ctrl+C (or Ctrl+Insert) puts the
 * whole box on the clipboard as plain text:
 *
 *   ---------------------------
 *   <title>
 *   ---------------------------
 *   <text, tabs kept>
 *   ---------------------------
 *   Cancel   No   Yes
 *   ---------------------------
 *
 * A reminder comes when it is due, not when the user expects it, so a box never answers by
 * accident:
 * - it takes the keyboard only when nobody else has it, or when the user's answer to our
 *   previous box brought it; a box that comes while the user works in another window shows
 *   up in front, centred and marked urgent, and the typing goes on where it was going;
 * - its buttons come alive only a moment after the box got the keyboard, and go dead again
 *   whenever it loses it: keys and clicks meant for another window, or typed on before the
 *   user saw the box, answer nothing (a key already held down counts only once let go, and
 *   while keys keep coming the moment starts again);
 * - it is not kept above the other windows: it must not cover everything else for good.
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

/* How long the box must have had the keyboard before its buttons answer. */
enum { kSettleMs = 1000 };

enum { kMaxButtons = 8, kMaxHeldKeys = 16 };

/* The catalogue of GTK's own texts: the button labels come translated from there. */
static const char kGtkDomain[] = "gtk30";

static const char kRule[] = "---------------------------\n";

/* Whether the user answered a box of this run: the next box then follows the user's own
 * action and may take the keyboard. */
static gboolean answered_before;

struct shown_box {
  GString* copy;                        /* the clipboard text of Ctrl+C */
  GtkWidget* buttons[kMaxButtons];      /* as shown, from left to right */
  int button_count;
  GtkWidget* focus;                     /* the button to give the keyboard when alive */
  guint settle;                         /* the timer that brings the buttons alive */
  gboolean alive;                       /* the buttons answer */
  guint held[kMaxHeldKeys];             /* keys pressed while dead, ignored until let go */
  int held_count;
  gboolean presented;                   /* asked for the keyboard with the display's time */
};

static int open_display(void) {
  static int state = -1; /* GTK can be initialised once per process: remember the outcome */
  if (state < 0) {
    g_set_prgname("morvalen");
    g_set_application_name("Morvalen");
    state = gtk_init_check(NULL, NULL) ? 1 : 0;
    /* The program's own icon, where the icon theme has it (the package and the per-user
     * install put it there); else none, rather than the theme's picture of a missing one. */
    if (state && gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), "morvalen"))
      gtk_window_set_default_icon_name("morvalen");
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

/* A button's label in the desktop's language: GTK's own translation where it has one. */
static const char* button_label(const struct morvalen_gtk_button* button) {
  return g_dgettext(kGtkDomain, button->label);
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

/* The buttons are given default first (the Windows order); GTK shows them the other way
 * round, the default at the right end. */
static const struct morvalen_gtk_button* shown_button(const struct morvalen_gtk_box* box, int i) {
  return &box->buttons[box->button_count - 1 - i];
}

static GString* clipboard_text(const struct morvalen_gtk_box* box) {
  GString* out = g_string_new(kRule);
  g_string_append_printf(out, "%s\n%s%s\n%s", box->title, kRule, box->text, kRule);
  for (int i = 0; i < box->button_count; ++i) {
    if (i) g_string_append(out, "   ");
    append_button_name(out, button_label(shown_button(box, i)));
  }
  g_string_append_printf(out, "\n%s", kRule);
  return out;
}

/* Tab stops that line up the tab-separated fields of the text's lines as columns: each
 * column starts kColumnGap past the widest field before it. */
static PangoTabArray* column_stops(GtkWidget* label, const char* text) {
  int stops[64] = {0};
  int columns = 0;
  gchar** lines = g_strsplit(text, "\n", -1);
  PangoLayout* layout = gtk_widget_create_pango_layout(label, NULL);
  for (int column = 0; column < (int)G_N_ELEMENTS(stops); ++column) {
    int widest = -1;
    for (gchar** line = lines; *line; ++line) {
      gchar** fields = g_strsplit(*line, "\t", -1);
      if (g_strv_length(fields) > (guint)column + 1) {
        int width = 0;
        pango_layout_set_text(layout, fields[column], -1);
        pango_layout_get_size(layout, &width, NULL);
        if (width > widest) widest = width;
      }
      g_strfreev(fields);
    }
    if (widest < 0) break;
    stops[column] = (column ? stops[column - 1] : 0) + widest + kColumnGap * PANGO_SCALE;
    columns = column + 1;
  }
  g_object_unref(layout);
  g_strfreev(lines);
  if (columns == 0) return NULL;
  PangoTabArray* tabs = pango_tab_array_new(columns, FALSE);
  for (int i = 0; i < columns; ++i) pango_tab_array_set_tab(tabs, i, PANGO_TAB_LEFT, stops[i]);
  return tabs;
}

/* The label lays its text out afresh whenever its style, screen or direction changes: the
 * stops go onto every new layout before it is measured or drawn, in the font it is drawn
 * with. */
static void ensure_column_stops(GtkWidget* label) {
  PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(label));
  PangoTabArray* present = pango_layout_get_tabs(layout);
  if (present) {
    pango_tab_array_free(present);
    return;
  }
  PangoTabArray* tabs = column_stops(label, gtk_label_get_text(GTK_LABEL(label)));
  if (!tabs) return;
  pango_layout_set_tabs(layout, tabs);
  pango_tab_array_free(tabs);
  gtk_widget_queue_resize(label);
}

static void on_label_realize(GtkWidget* label, gpointer unused) {
  (void)unused;
  ensure_column_stops(label);
}

static gboolean on_label_draw(GtkWidget* label, cairo_t* cr, gpointer unused) {
  (void)cr;
  (void)unused;
  ensure_column_stops(label);
  return FALSE;
}

/* The whole text in one label, so that a screen reader reads it as one text, in order. */
static GtkWidget* text_label(const char* text) {
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
  /* Only a long line may wrap: a wrapping label is measured again for every width tried. */
  gboolean long_line = FALSE;
  gchar** lines = g_strsplit(text, "\n", -1);
  for (gchar** line = lines; *line; ++line) long_line |= g_utf8_strlen(*line, -1) > kWrapChars;
  g_strfreev(lines);
  if (long_line) {
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(label), kWrapChars);
  }
  if (strchr(text, '\t')) {
    g_signal_connect_after(label, "realize", G_CALLBACK(on_label_realize), NULL);
    g_signal_connect(label, "draw", G_CALLBACK(on_label_draw), NULL);
  }
  return label;
}

/* -- the settling of the buttons */

static void set_alive(struct shown_box* shown, gboolean alive) {
  shown->alive = alive;
  for (int i = 0; i < shown->button_count; ++i) gtk_widget_set_sensitive(shown->buttons[i], alive);
  if (alive && shown->focus) gtk_widget_grab_focus(shown->focus);
}

static gboolean on_settled(gpointer data) {
  struct shown_box* shown = data;
  shown->settle = 0;
  set_alive(shown, TRUE);
  return G_SOURCE_REMOVE;
}

static void stop_settling(struct shown_box* shown) {
  if (shown->settle) g_source_remove(shown->settle);
  shown->settle = 0;
}

static gboolean on_focus_in(GtkWidget* window, GdkEvent* event, gpointer data) {
  (void)event;
  struct shown_box* shown = data;
  gtk_window_set_urgency_hint(GTK_WINDOW(window), FALSE);
  if (!shown->alive && !shown->settle) shown->settle = g_timeout_add(kSettleMs, on_settled, shown);
  return FALSE;
}

/* On a desktop without a keyboard no window ever gets one: there the moment counts from
 * when the box is shown. */
static gboolean on_map_event(GtkWidget* window, GdkEvent* event, gpointer data) {
  (void)event;
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window));
  if (!seat || !(gdk_seat_get_capabilities(seat) & GDK_SEAT_CAPABILITY_KEYBOARD)) {
    struct shown_box* shown = data;
    if (!shown->alive && !shown->settle) shown->settle = g_timeout_add(kSettleMs, on_settled, shown);
  }
  return FALSE;
}

static gboolean on_focus_out(GtkWidget* window, GdkEvent* event, gpointer data) {
  (void)event;
  struct shown_box* shown = data;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
  for (int i = 0; i < shown->button_count; ++i)
    if (focus == shown->buttons[i]) shown->focus = focus;
  stop_settling(shown);
  set_alive(shown, FALSE);
  return FALSE;
}

static gboolean is_held(struct shown_box* shown, guint key) {
  for (int i = 0; i < shown->held_count; ++i)
    if (shown->held[i] == key) return TRUE;
  return FALSE;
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
  /* Modifiers themselves answer nothing: Alt pressed early still makes Alt+letter later. */
  if (event->is_modifier) return FALSE;
  if (!shown->alive) {
    if (!is_held(shown, event->hardware_keycode) && shown->held_count < kMaxHeldKeys)
      shown->held[shown->held_count++] = event->hardware_keycode;
    /* Someone typing on into the box has not read it yet: the moment starts again. */
    if (shown->settle) {
      stop_settling(shown);
      shown->settle = g_timeout_add(kSettleMs, on_settled, shown);
    }
    return TRUE;
  }
  /* A key that went down before the buttons were alive repeats while it is held. */
  return is_held(shown, event->hardware_keycode);
}

static gboolean on_key_release(GtkWidget* window, GdkEventKey* event, gpointer data) {
  (void)window;
  struct shown_box* shown = data;
  for (int i = 0; i < shown->held_count; ++i)
    if (shown->held[i] == event->hardware_keycode) {
      shown->held[i] = shown->held[--shown->held_count];
      return TRUE;
    }
  return !shown->alive;
}

/* The close button answers only once the buttons would. */
static gboolean on_delete(GtkWidget* window, GdkEvent* event, gpointer data) {
  (void)window;
  (void)event;
  struct shown_box* shown = data;
  return !shown->alive;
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

static GtkWidget* new_dialog(const struct morvalen_gtk_box* box, struct shown_box* shown) {
  /* Buttons belong at the bottom, as in every message box, whatever the desktop's habit. */
  GtkWidget* dialog = g_object_new(GTK_TYPE_DIALOG, "use-header-bar", FALSE, NULL);
  GtkWindow* window = GTK_WINDOW(dialog);
  gtk_window_set_title(window, box->title);
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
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
  GtkWidget* text = text_label(box->text);
  gtk_widget_set_valign(text, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(body), text, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), body, TRUE, TRUE, 0);
  /* Measured now, in the window's style, so that the window is placed at its full width. */
  if (strchr(box->text, '\t')) ensure_column_stops(text);

  shown->button_count = MIN(box->button_count, kMaxButtons);
  for (int i = 0; i < shown->button_count; ++i) {
    const struct morvalen_gtk_button* button = shown_button(box, i);
    shown->buttons[i] = gtk_dialog_add_button(GTK_DIALOG(dialog), button_label(button), button->answer);
  }
  if (shown->button_count > 0) {
    GtkWidget* first = shown->buttons[shown->button_count - 1];
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), box->buttons[0].answer);
    shown->focus = first;
    /* Keep the buttons off the window's edges, as the text is. */
    GtkWidget* row = gtk_widget_get_parent(first);
    gtk_widget_set_margin_start(row, kBorder);
    gtk_widget_set_margin_end(row, kBorder);
    gtk_widget_set_margin_bottom(row, kBorder);
  }
  set_alive(shown, FALSE);
  g_signal_connect(dialog, "realize", G_CALLBACK(on_realize), body);

  gtk_widget_show_all(body);
  return dialog;
}

/* Whether another program's window has the keyboard now. Where the desktop does not say
 * (Wayland, where no program can take another's keyboard anyway), none has. */
static gboolean other_window_is_active(GtkWidget* dialog) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GdkWindow* active = gdk_screen_get_active_window(gtk_widget_get_screen(dialog));
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!active) return FALSE;
  /* The last box may still be named while the window manager catches up with its end. */
  const gboolean other = !gdk_window_is_destroyed(active);
  g_object_unref(active);
  return other;
}

/* A box that comes up without the keyboard is raised all the same, so that it is seen
 * (a window manager whose rule keeps such a window under the one in use, as metacity's
 * does, refuses, and shows it as wanting attention). */
static void on_map(GtkWidget* window, gpointer data) {
  (void)data;
  gdk_window_raise(gtk_widget_get_window(window));
}

/* The first event that carries the display's time lets the window ask to be raised and
 * focused with a real timestamp. */
static gboolean on_property_notify(GtkWidget* window, GdkEventProperty* event, gpointer data) {
  struct shown_box* shown = data;
  if (!shown->presented && event->time != GDK_CURRENT_TIME) {
    shown->presented = TRUE;
    gtk_window_present_with_time(GTK_WINDOW(window), event->time);
  }
  return FALSE;
}

static void on_response(GtkDialog* dialog, gint response, gpointer data) {
  (void)dialog;
  (void)response;
  (void)data;
  answered_before = TRUE;
}

static int show_box(const struct morvalen_gtk_box* box) {
  struct shown_box shown;
  memset(&shown, 0, sizeof shown);
  shown.copy = clipboard_text(box);
  GtkWidget* dialog = new_dialog(box, &shown);
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(on_key_press), &shown);
  g_signal_connect(dialog, "key-release-event", G_CALLBACK(on_key_release), &shown);
  g_signal_connect(dialog, "focus-in-event", G_CALLBACK(on_focus_in), &shown);
  g_signal_connect(dialog, "focus-out-event", G_CALLBACK(on_focus_out), &shown);
  g_signal_connect(dialog, "map-event", G_CALLBACK(on_map_event), &shown);
  g_signal_connect(dialog, "delete-event", G_CALLBACK(on_delete), &shown);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), NULL);

  if (answered_before || !other_window_is_active(dialog)) {
    /* Nobody else has the keyboard, or the user answered our previous box a moment ago and
     * this one follows from it: it asks for the keyboard with the display's time of now,
     * which focus-stealing prevention honours (the time of the answer itself may be older
     * than what the window manager saw since). */
    g_signal_connect(dialog, "property-notify-event", G_CALLBACK(on_property_notify), &shown);
    gtk_widget_add_events(dialog, GDK_PROPERTY_CHANGE_MASK);
    gtk_window_present(GTK_WINDOW(dialog));
  } else {
    gtk_window_set_focus_on_map(GTK_WINDOW(dialog), FALSE);
    g_signal_connect_after(dialog, "map", G_CALLBACK(on_map), NULL);
    gtk_widget_show(dialog);
  }

  int answer = box->dismissed;
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  for (int i = 0; i < box->button_count; ++i)
    if (response == box->buttons[i].answer) answer = response;

  stop_settling(&shown);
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
