#include <cstdio>

#include "platform/linux/window/gtk_host.h"

namespace mirn::platform {

void show_error_box(std::string_view text) {
  const std::string message(text);
  gtk::run_on_main_thread([&] {
    if (!gtk::ensure_gtk()) {
      std::fprintf(stderr, "Mirn Client: %s\n", message.c_str());
      return;
    }
    auto* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), "Mirn Client");
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  });
}

std::optional<Path> pick_file(WindowHandle owner, std::string_view title, const std::vector<FileFilter>& filters) {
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

}  // namespace mirn::platform
