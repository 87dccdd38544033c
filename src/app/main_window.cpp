/*
 * Builds the main window and ties it to the launcher's event handling. The window is created and
 * placed first, then its webview opens the local UI server's page, and last the stored zoom is
 * applied. Resizes, close requests and page failures become events for the main loop, while the
 * page's messages go straight to the IPC handler. The caller has to pass the finished window on to
 * the loop, because until then those events are ignored.
 */
#include "app/main_window.h"

#include <cmath>

#include "api/page_ipc.h"
#include "app/main_window_events.h"
#include "app/window_placement.h"
#include "core/deployment.h"
#include "core/local_ui.h"
#include "core/log.h"
#include "core/main_window_state.h"
#include "core/paths.h"
#include "platform/environment.h"
#include "platform/shell.h"

namespace mirn {
namespace {

// Links out of the page open in the browser, but only secure ones; everything else just stays where it is.
void hand_to_browser(std::string_view url) {
  if (url.starts_with("https://")) std::ignore = platform::open_url_in_browser(url);
}

platform::WindowOptions main_window_options(bool native_frame) {
  return {
      .role = platform::WindowRole::kMain,
      .title = "Mirn Client",
      .size = {1280, 800},
      .minimum_size = {1100, 680},
      .native_frame = native_frame,
      .resizable = true,
      .on_resize = [] { handle_main_window_event(WindowResized{}); },
      .on_close_request = [] { handle_main_window_event(CloseRequested{kMainWindowId}); },
  };
}

platform::WebviewOptions main_webview_options(std::uint16_t port) {
  return {
      .user_data_folder = data_dir() / "webview",
      .url = fmt::format("http://127.0.0.1:{}/index.html", port),
      .html = {},
      .start_script = std::string(page_start_script()),
      .developer_tools = platform::environment_variable("QUARLIX_LAUNCHER_DEBUG") == "1",
      .allow_navigation =
          [port](std::string_view url) {
            // Only the local UI may load in the window. Returning false keeps the present page in
            // place while a secure link opens in the browser.
            if (is_local_ui_url(url, port)) return true;
            hand_to_browser(url);
            return false;
          },
      .on_new_window = hand_to_browser,
      .on_message = [port](std::string_view source_url,
                           std::string_view text) { handle_page_ipc(port, source_url, text); },
      .on_fault = [](std::string_view text) { log_line("webview: {}", text); },
      .on_page_failed = [](platform::PageFailure failure) { handle_main_window_event(PageFailed{failure}); },
  };
}

}  // namespace

bool wants_native_frame(std::string_view window_frame) { return window_frame == "system"; }

std::optional<double> zoom_to_apply(const Json& ui_zoom) {
  // The stored value may be missing or of another type, in which case the zoom is left alone.
  if (!ui_zoom.is_number()) return std::nullopt;
  const auto zoom = ui_zoom.get<double>();
  // Both limits are allowed, so 0.8 and 1.5 pass. A value outside them is ignored, not clamped:
  // 1.6 leaves the normal size. 1.005 lies within 0.01 of 1 and is not worth applying.
  if (zoom < 0.8 || zoom > 1.5 || std::abs(zoom - 1) <= 0.01) return std::nullopt;
  return zoom;
}

std::unique_ptr<platform::Window> open_main_window(std::uint16_t port, const WindowLook& look) {
  const bool native_frame = wants_native_frame(look.window_frame);
  // Set before the page opens, because the state snapshot that the page draws from reports this
  // flag.
  set_custom_frame(!native_frame);
  auto window = platform::create_window(main_window_options(native_frame));
  if (!window) {
    platform::show_error_box(fmt::format("The window could not be opened: {}", window.error()));
    return nullptr;
  }
  restore_window_placement(**window);
  set_main_window_handle((*window)->handle());

  // On failure the window built so far is destroyed when its owner goes out of scope on return.
  // The log gets the actual error, the player the address for the runtime.
  if (const auto opened = (*window)->open_webview(main_webview_options(port)); !opened) {
    log_line("webview: {}", opened.error());
    platform::show_error_box(fmt::format("WebView2 is missing. Please install the Microsoft Edge WebView2 Runtime:\n{}",
                                         deployment_text("webviewDownloadUrl")));
    return nullptr;
  }
  if (const auto zoom = zoom_to_apply(look.ui_zoom)) (*window)->set_zoom(*zoom);
  return std::move(*window);
}

}  // namespace mirn
