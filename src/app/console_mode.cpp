/*
 * Runs the console window of one game as a process of its own. The entry function reads the
 * arguments, loads the settings, starts a UI server, builds the window with its page and then
 * stays in the event loop until a close request or a Quit event ends it. Events sent from
 * elsewhere are posted to that loop, whose handler acts on the shared window pointer, so the
 * window is touched on the UI thread. The window is registered with the other modules before its
 * page opens and withdrawn before it is destroyed.
 */
#include "app/console_mode.h"

#include <cmath>

#include "app/page_recovery.h"
#include "base/names.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/local_ui.h"
#include "core/log.h"
#include "core/main_window_state.h"
#include "core/paths.h"
#include "core/ui_events.h"
#include "core/window_commands.h"
#include "launch/console_requests.h"
#include "launch/console_window.h"
#include "launch/game_watchers.h"
#include "platform/environment.h"
#include "server/ui_server.h"

namespace mirn {
namespace {

constexpr platform::LogicalSize kConsoleSize{1218, 951};
constexpr platform::LogicalSize kConsoleMinimum{760, 480};

// Live with the loop, on the UI thread.
std::unique_ptr<platform::Window> console;
PageFailures page_failures;

// As the main window does, without its message: the console only needs a frame that closes it.
void recover_console_page(platform::PageFailure failure) {
  // The pointer is empty until the window has been built and again after the loop has ended.
  if (!console) return;
  const auto recovery = page_failures.next(failure, steady_now());
  log_line(page_failure_line(failure, recovery));
  if (recovery == PageRecovery::kLogOnly) return;
  if (recovery == PageRecovery::kReload) return console->reload_page();
  console->use_native_frame();
  // The page may have failed before the window was ever shown.
  console->show();
}

void handle_console_window_event(UiEvent event) {
  if (!console) return;
  std::visit(
      [](auto& payload) {
        using Payload = std::decay_t<decltype(payload)>;
        // Other kinds of event, such as opening the sign-in window or setting the zoom, match no
        // branch and have no effect here.
        if constexpr (std::same_as<Payload, RunScript>) {
          console->run_script(payload.script);
        } else if constexpr (std::same_as<Payload, WindowCommand>) {
          apply_window_command(*console, payload.name, payload.number);
        } else if constexpr (std::same_as<Payload, RunJob>) {
          if (payload.job) payload.job();
        } else if constexpr (std::same_as<Payload, Quit>) {
          platform::quit_event_loop();
        }
      },
      event);
}

void send_to_console_loop(UiEvent event) {
  // The event is moved into the closure and out again when the loop runs it, which is why the
  // lambda is mutable.
  platform::post_to_event_loop([event = std::move(event)]() mutable { handle_console_window_event(std::move(event)); });
}

platform::WindowOptions console_window_options(std::string_view name) {
  return {
      .role = platform::WindowRole::kConsole,
      .title = fmt::format("Mirn Console - {}", name),
      .size = kConsoleSize,
      .minimum_size = kConsoleMinimum,
      .native_frame = false,
      .resizable = true,
      .on_resize = {},
      .on_close_request = [] { platform::quit_event_loop(); },
  };
}

// The callbacks outlive this call, so they hold copies of the port, the name and the folder.
// Navigation away from the local UI is simply refused; unlike in the main window, the link is not
// passed to the browser.
platform::WebviewOptions console_webview_options(std::uint16_t port, const std::string& name, const Path& instance) {
  return {
      .user_data_folder = data_dir() / "webview",
      .url = fmt::format("http://127.0.0.1:{}/console.html", port),
      .html = {},
      .start_script = std::string(page_start_script()),
      .developer_tools = platform::environment_variable("QUARLIX_LAUNCHER_DEBUG") == "1",
      .allow_navigation = [port](std::string_view url) { return is_local_ui_url(url, port); },
      .on_new_window = {},
      .on_message = [port, name, instance](
                        std::string_view source_url,
                        std::string_view body) { handle_console_ipc(name, instance, port, source_url, body); },
      .on_fault = [](std::string_view text) { log_line("console webview: {}", text); },
      .on_page_failed = recover_console_page,
  };
}

// A profile runs one game at a time, so its console may empty the log of the one before; two games' consoles
// write apart.
void open_console_log(const std::string& profile) {
  std::ignore = create_directories(logs_dir());
  // If the cleaned-up profile id still makes no valid file name, no log is opened and the console
  // runs without one.
  if (const auto name = FileName::check(fmt::format("console-{}.log", sanitize_id(profile))))
    open_log_file(logs_dir() / *name);
}

}  // namespace

void run_console_window() {
  const auto& command_line = platform::command_line();
  // Skips the program and the mode switch. The minimum keeps the start within the list: with a
  // single argument it is 1, which gives an empty range instead of one that begins past the end.
  const auto arguments = parse_console_arguments(
      {command_line.begin() + std::min<std::size_t>(2, command_line.size()), command_line.end()});
  if (!arguments) return;
  // The first use of the lock loads config.json. The lock is dropped at once, so the snapshot
  // below can be taken.
  std::ignore = lock_settings();
  auto port = start_ui_server();
  // Without a port there is no page to show: an unexpected failure of the process.
  if (!port) throw std::runtime_error(port.error().text);
  // The profile found below points into this copy, which therefore has to live as long as the
  // profile is used.
  const auto settings = settings_snapshot();
  const auto profile = std::ranges::find(settings.profiles, arguments->profile, &Profile::id);
  if (profile == settings.profiles.end()) return;
  const auto instance = instance_dir(profile->id);
  open_console_log(profile->id);
  // A stale copy of the settings lives here; a joined server would save it over the launcher's.
  set_joined_server_recording(false);

  install_ui_sender(send_to_console_loop);
  auto window = platform::create_window(console_window_options(profile->name));
  if (!window) return;
  console = std::move(*window);
  set_main_window_handle(console->handle());
  // Whole percent, never negative: a scale of 1.25 becomes 125.
  const auto scale_percent = static_cast<int>(std::max(0.0, std::round(console->monitor().scale * 100)));
  set_console_window(console.get(), scale_percent);
  place_console_window(*console, 0);
  platform::allow_foreground_change();
  if (!console->open_webview(console_webview_options(*port, profile->name, instance))) return;

  run_console_mode(*arguments, instance);
  platform::run_event_loop([] { platform::exit_process(0); });
  // The others hold a plain pointer to the window, so it is withdrawn before the window goes.
  set_console_window(nullptr, scale_percent);
  console.reset();
}

}  // namespace mirn
