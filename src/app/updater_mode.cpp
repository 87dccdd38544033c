#include "app/updater_mode.h"

#include "base/encoding.h"
#include "base/text.h"
#include "config/extra.h"
#include "config/settings_store.h"
#include "config/ui_state.h"
#include "core/files.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "platform/environment.h"
#include "platform/window.h"
#include "server/embedded_files.h"
#include "updater/updater_worker.h"

namespace mirn {
namespace {

platform::Window* updater_window = nullptr;

void handle_updater_window_event(UiEvent event) {
  if (const auto* run = std::get_if<RunScript>(&event)) {
    if (updater_window) updater_window->run_script(run->script);
  } else if (std::holds_alternative<Quit>(event)) {
    platform::quit_event_loop();
  }
}

void send_to_updater_loop(UiEvent event) {
  platform::post_to_event_loop([event = std::move(event)]() mutable { handle_updater_window_event(std::move(event)); });
}

std::string embedded_base64(std::string_view path) {
  const auto file = find_embedded_file(path);
  return file ? encode_base64(file->data) : std::string();
}

}  // namespace

std::string updater_look() {
  const auto settings = lock_settings();
  const auto& look = extra_setting(*settings, "updaterLook");
  return look.is_string() && look.get_ref<const std::string&>() == "mirn" ? "mirn" : "classic";
}

std::string build_updater_page() {
  const auto page = find_embedded_file("updater.html");
  if (!page) return {};
  auto text = replace_all(page->data, "brand/mirn-mark.png",
                          fmt::format("data:image/png;base64,{}", embedded_base64("brand/mirn-mark.png")));
  return replace_all(
      text, "url(fonts/oskel-pixel-caps-regular.ttf)",
      fmt::format("url(data:font/ttf;base64,{})", embedded_base64("fonts/oskel-pixel-caps-regular.ttf")));
}

bool allow_updater_navigation(std::string_view url) { return url.starts_with("data:") || url == "about:blank"; }

void run_updater_mode(bool demo) {
  std::ignore = create_directories(logs_dir());
  open_log_file(logs_dir() / "updater.log");
  // The launcher's own language, which the player chose on its page, not the system's.
  const bool german = ui_language_is_german();
  const auto look = updater_look();

  auto window = platform::create_window({
      .role = platform::WindowRole::kUpdater,
      .title = german ? "Mirn Client wird aktualisiert" : "Updating Mirn Client",
      .size = {500, 390},
      .minimum_size = {500, 390},
      .native_frame = true,
      .resizable = false,
      .on_resize = {},
      // Only the page's Close button, enabled after a failure, or the worker ends this window.
      .on_close_request = [] {},
  });
  const auto without_window = [&](std::string_view what, const Error& error) {
    log_line("[Updater] the {} could not be opened: {} - starting the launcher without the update", what, error);
    if (!demo) start_launcher_without_update(updater_process_id(platform::command_line()));
  };
  if (!window) return without_window("window", window.error());
  const auto opened = (*window)->open_webview({
      .user_data_folder = {},
      .url = {},
      .html = build_updater_page(),
      .start_script = fmt::format("window.__UPD={{look:'{}',lang:'{}'}};", look, german ? "de" : "en"),
      .developer_tools = false,
      .allow_navigation = allow_updater_navigation,
      .on_new_window = {},
      .on_message =
          [](std::string_view /*source*/, std::string_view text) {
            if (text == "close") send_to_updater_loop(Quit{});
          },
      .on_fault = [](std::string_view text) { log_line("[Updater] webview: {}", text); },
  });
  if (!opened) return without_window("webview", opened.error());
  (*window)->show();
  updater_window = window->get();
  install_ui_sender(send_to_updater_loop);

  const UpdaterRun run{updater_process_id(platform::command_line()), german, demo};
  run_in_background([run] { run_updater(run); });
  // A log-off ends the window even while it shows a failure; the close button alone does not.
  platform::run_event_loop([] { platform::quit_event_loop(); });
  updater_window = nullptr;
}

}  // namespace mirn
