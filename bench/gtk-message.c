/* The yardstick of bench/bench-dialog.sh: the least a GTK 3 program does to show one
 * message dialog and wait for its answer. */
#include <gtk/gtk.h>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* dialog = gtk_message_dialog_new(NULL, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_YES_NO, "Task 1/1: Backup");
  gtk_window_set_title(GTK_WINDOW(dialog), "Task 1/1: Backup");
  const int answer = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return answer == GTK_RESPONSE_YES ? 0 : 1;
}
