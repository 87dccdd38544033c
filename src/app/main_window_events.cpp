#include "app/main_window_events.h"

#include "app/launcher_settings.h"
#include "app/page_recovery.h"
#include "app/sign_in_window.h"
#include "app/window_placement.h"
#include "config/ui_state.h"
#include "core/log.h"
#include "core/main_window_state.h"
#include "core/window_commands.h"
#include "platform/environment.h"

namespace mirn {
namespace {

// Lives with the loop, on the UI thread.
struct Loop {
  std::unique_ptr<platform::Window> main;
  std::unique_ptr<platform::Window> sign_in;
  std::uint64_t sign_in_id = 0;
  std::uint64_t last_sign_in_id = 0;
  PageFailures page_failures;
  bool tell_reloaded = false;  ///< The page was loaded again after a failure and has not said that it is back.
};

Loop loop;

// A window may not be dropped inside its own callback, so a window that asked to close goes on a later turn.
void drop_later(std::unique_ptr<platform::Window> window) {
  if (!window) return;
  platform::post_to_event_loop([window = std::shared_ptr<platform::Window>(std::move(window))] {});
}

void close_sign_in_window() {
  loop.sign_in.reset();
  loop.sign_in_id = 0;
}

void end_loop() {
  if (loop.main) save_window_placement(*loop.main);
  platform::quit_event_loop();
}

// The page asks on load, and start-up asks after 3 s in case the page never does.
void show_when_ready() {
  auto& window = *loop.main;
  if (window.is_visible()) return;
  window.show();
  if (has_autostart_flag(platform::command_line()) && start_minimized_setting() == Json(true)) window.minimize();
}

void page_ready() {
  if (std::exchange(loop.tell_reloaded, false)) {
    log_line("page: back after loading it again");
    show_toast("error", kPageReloadedText);
  }
  show_when_ready();
}

void open_sign_in(const std::string& url) {
  close_sign_in_window();
  const auto id = ++loop.last_sign_in_id;
  auto window = open_sign_in_window(url, id);
  if (!window) return deliver_sign_in_result(SignInResult{Failure(std::move(window.error()))});
  loop.sign_in = std::move(*window);
  loop.sign_in_id = id;
}

void handle(UiEvent event) {
  std::visit(
      [](auto& payload) {
        using Payload = std::decay_t<decltype(payload)>;
        if constexpr (std::same_as<Payload, RunScript>) {
          loop.main->run_script(payload.script);
        } else if constexpr (std::same_as<Payload, WindowCommand>) {
          if (payload.name == "ready") return page_ready();
          apply_window_command(*loop.main, payload.name, payload.number);
        } else if constexpr (std::same_as<Payload, OpenSignInWindow>) {
          open_sign_in(payload.url);
        } else if constexpr (std::same_as<Payload, SignInResult>) {
          close_sign_in_window();
          deliver_sign_in_result(std::move(payload));
        } else if constexpr (std::same_as<Payload, RunJob>) {
          if (payload.job) payload.job();
        } else if constexpr (std::same_as<Payload, SetZoom>) {
          loop.main->set_zoom(payload.factor);
        } else if constexpr (std::same_as<Payload, Quit>) {
          end_loop();
        }
      },
      event);
}

void handle(CloseRequested request) {
  if (request.window == kMainWindowId) return end_loop();
  if (request.window != loop.sign_in_id) return;
  drop_later(std::move(loop.sign_in));
  close_sign_in_window();
  deliver_sign_in_result(SignInResult{fail("Microsoft sign-in was cancelled")});
}

void handle(PageFailed failed) {
  const auto recovery = loop.page_failures.next(failed.failure, steady_now());
  log_line(page_failure_line(failed.failure, recovery));
  if (recovery == PageRecovery::kLogOnly) return;
  if (recovery == PageRecovery::kReload) {
    // A reload that brought back what ended the process would only lose it again.
    set_page_recovered();
    loop.tell_reloaded = true;
    return loop.main->reload_page();
  }
  loop.main->use_native_frame();
  // A window that never showed its page still has to appear, or there would be nothing to close.
  loop.main->show();
  platform::show_error_box(page_lost_message(ui_language_is_german()));
}

void handle(WindowResized /*resized*/) {
  set_main_window_maximized(loop.main->is_maximized());
  emit_window_state(*loop.main);
}

}  // namespace

bool has_autostart_flag(const std::vector<std::string>& arguments) {
  return std::ranges::find(arguments, "--autostart") != arguments.end();
}

void send_to_event_loop(UiEvent event) {
  platform::post_to_event_loop([event = std::move(event)]() mutable { handle_main_window_event(std::move(event)); });
}

void run_main_window_loop(std::unique_ptr<platform::Window> window, const std::function<void()>& shut_down) {
  loop.main = std::move(window);
  platform::run_event_loop([&] {
    end_loop();
    shut_down();
    platform::exit_process(0);
  });
  shut_down();
}

void handle_main_window_event(LoopEvent event) {
  // Events that come before the loop has the window, such as a resize while it is being placed, find nothing to do.
  if (!loop.main) return;
  std::visit([](auto& payload) { handle(std::move(payload)); }, event);
}

}  // namespace mirn
