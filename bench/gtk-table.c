/* The yardstick of bench/bench-view.sh: the least a GTK 3 program does to show a window with
 * a heading, a table of the same rows as the view of the chores (read from a file of
 * tab-separated lines, six cells each) and three buttons. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkListStore* store = gtk_list_store_new(6, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING,
                                           G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
  /* Without an argument, or when the file cannot be opened, rows is NULL; the loop and fclose are
     then skipped and the window shows an empty table. */
  FILE* rows = argc > 1 ? fopen(argv[1], "r") : NULL;
  char line[4096];
  while (rows && fgets(line, sizeof line, rows)) {
    /* A last line without a newline is left intact, since strcspn then returns the length and the
       terminator is overwritten with itself. */
    line[strcspn(line, "\n")] = 0;
    /* The limit of 6 keeps further tabs inside the sixth cell. A shorter line gives fewer cells
       before the closing NULL, which ends the inner loop, and its remaining columns stay unset. */
    gchar** cells = g_strsplit(line, "\t", 6);
    GtkTreeIter it;
    gtk_list_store_append(store, &it);
    for (int c = 0; c < 6 && cells[c]; ++c) gtk_list_store_set(store, &it, c, cells[c], -1);
    /* The store keeps its own copies of the strings, so the cells can be freed after each row. */
    g_strfreev(cells);
  }
  if (rows) fclose(rows);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Morvalen tasks");
  gtk_window_set_default_size(GTK_WINDOW(window), 980, -1);
  GtkWidget* body = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(body), gtk_label_new("Settings"), FALSE, FALSE, 0);
  GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  const char* titles[] = {"Task", "Text", "Rhythm", "Reminder date", "Due now", "Next date if done now"};
  for (int c = 0; c < 6; ++c)
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), gtk_tree_view_column_new_with_attributes(
                                                         titles[c], gtk_cell_renderer_text_new(), "text", c, NULL));
  GtkWidget* scrolled = gtk_scrolled_window_new(NULL, NULL);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scrolled), 220);
  gtk_container_add(GTK_CONTAINER(scrolled), view);
  gtk_box_pack_start(GTK_BOX(body), scrolled, TRUE, TRUE, 0);
  GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  for (int i = 0; i < 3; ++i)
    gtk_container_add(GTK_CONTAINER(buttons), gtk_button_new_with_mnemonic(i == 0 ? "_Ask now" : i == 1 ? "_Edit settings" : "_Close"));
  gtk_box_pack_start(GTK_BOX(body), buttons, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), body);
  /* Closing the window destroys it, and this handler then ends gtk_main; without it the process
     would live on with no window. */
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
