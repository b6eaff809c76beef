/* The yardstick for the program's start-up: an empty GTK 2 window of the main
   window's size with a menu bar of the main window's five menus, nothing else. */
#include <gtk/gtk.h>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare_gtk2");
  gtk_window_set_default_size(GTK_WINDOW(window), 551, 555);
  GtkWidget* box = gtk_vbox_new(FALSE, 0);
  GtkWidget* bar = gtk_menu_bar_new();
  const char* menus[] = {"Fichier", "Edition", "Jeu", "Points de reprise", "Aide"};
  for (int i = 0; i < 5; ++i) gtk_menu_shell_append(GTK_MENU_SHELL(bar), gtk_menu_item_new_with_label(menus[i]));
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
