/*
 * Shows GTK's modal error box and file chooser, and offers a file on the clipboard. Both dialogs
 * run through gtk::run_on_main_thread, which holds the caller until the user has answered, so
 * their lambdas can capture locals by reference. The clipboard function doesn't switch threads:
 * off the main thread ensure_gtk is false and it returns a failure.
 */
#include <cstdio>
#include <cstring>

#include "platform/linux/window/gtk_host.h"

namespace mirn::platform {

void show_error_box(std::string_view text) {
  const std::string message(text);
  gtk::run_on_main_thread([&] {
    if (!gtk::ensure_gtk()) {
      std::fprintf(stderr, "Mirn Client: %s\n", message.c_str());
      return;
    }
    // The message goes in as an argument of "%s", so a percent sign in it is shown and not read as
    // a format.
    auto* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), "Mirn Client");
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  });
}

std::optional<Path> pick_file(WindowHandle owner, std::string_view title, const std::vector<FileFilter>& filters) {
  // Stays empty when the user cancels, when GTK can't start and when the chooser has no local file
  // name to give.
  std::optional<Path> chosen;
  gtk::run_on_main_thread([&] {
    if (!gtk::ensure_gtk()) return;
    const std::string caption(title);
    auto* dialog = gtk_file_chooser_dialog_new(caption.c_str(), gtk::find_window(owner), GTK_FILE_CHOOSER_ACTION_OPEN,
                                               "_Cancel", GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    for (const auto& filter : filters) {
      auto* gtk_filter = gtk_file_filter_new();
      gtk_file_filter_set_name(gtk_filter, filter.label.c_str());
      gtk_file_filter_add_pattern(gtk_filter, filter.pattern.c_str());
      // The chooser takes over the new filter's floating reference, so there is nothing to release
      // here.
      gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), gtk_filter);
    }
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
      if (auto* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
        chosen = Path(file);
        g_free(file);
      }
    }
    gtk_widget_destroy(dialog);
  });
  return chosen;
}

Result<void> copy_file_to_clipboard(WindowHandle, const Path& file) {
  if (!gtk::ensure_gtk()) return fail("could not copy the file");
  // Converts absolute paths only and escapes them, so a space becomes %20; a relative path gives
  // null.
  auto* uri = g_filename_to_uri(file.text().c_str(), nullptr, nullptr);
  if (!uri) return fail("could not copy the file");
  // File managers and chat programs take a file list as text/uri-list.
  static const GtkTargetEntry kTargets[] = {{const_cast<char*>("text/uri-list"), 0, 0}};
  auto* list = g_strdup_printf("%s\r\n", uri);
  g_free(uri);
  // GTK keeps `list` and calls the first lambda whenever a program asks for the contents; the
  // second frees it once they are replaced. When the call fails GTK runs neither, hence the g_free
  // below.
  const bool set = gtk_clipboard_set_with_data(
      gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), kTargets, 1,
      [](GtkClipboard*, GtkSelectionData* data, guint, gpointer text) {
        gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8, static_cast<const guchar*>(text),
                               static_cast<gint>(std::strlen(static_cast<char*>(text))));
      },
      [](GtkClipboard*, gpointer text) { g_free(text); }, list);
  if (!set) {
    g_free(list);
    return fail("could not copy the file");
  }
  return {};
}

}  // namespace mirn::platform
