#include "app/sign_in_window.h"

#include "accounts/microsoft_sign_in.h"
#include "app/main_window_events.h"
#include "base/text.h"
#include "core/deployment.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/ui_events.h"
#include "core/window_commands.h"

namespace mirn {
namespace {

constexpr std::string_view kRedirectPath = "/oauth20_desktop.srf";

// The navigation hook does not see a redirect that the page makes without navigating, so the page reports it too.
std::string redirect_check_script() {
  const auto host = without_prefix(deployment_text("microsoftAccountUrl"), "https://");
  return fmt::format(R"js((() => {{
  const check = () => {{
    try {{
      if (location.hostname === {} && location.pathname === {}) window.ipc.postMessage(location.href);
    }} catch (_) {{}}
  }};
  document.addEventListener("DOMContentLoaded", () => {{
    check();
    setInterval(check, 200);
  }}, {{ once: true }});
}})();
)js",
                     to_json_text(host), to_json_text(kRedirectPath));
}

bool is_redirect(std::string_view text) {
  const auto redirect = sign_in_redirect_url();
  return !deployment_text("microsoftAccountUrl").empty() && text.starts_with(redirect);
}

}  // namespace

bool filter_sign_in_navigation(std::string_view url) {
  if (!is_redirect(url)) return true;
  send_ui_command(SignInResult{std::string(url)});
  return false;
}

void forward_sign_in_message(std::string_view text) {
  if (is_redirect(text)) send_ui_command(SignInResult{std::string(text)});
}

Result<std::unique_ptr<platform::Window>> open_sign_in_window(const std::string& url, std::uint64_t id) {
  auto window =
      TRY(platform::create_window({
                                      .role = platform::WindowRole::kSignIn,
                                      .title = "Sign in with Microsoft",
                                      .size = {630, 650},
                                      .minimum_size = {},
                                      .native_frame = true,
                                      .resizable = true,
                                      .on_resize = [] { handle_main_window_event(WindowResized{}); },
                                      .on_close_request = [id] { handle_main_window_event(CloseRequested{id}); },
                                  })
              .map_error(prefixed("could not open the Microsoft sign-in window: ")));
  center_on_monitor(*window);
  TRY(window
          ->open_webview({
              .user_data_folder = data_dir() / "microsoft-login",
              .url = url,
              .html = {},
              .start_script = redirect_check_script(),
              .developer_tools = false,
              .allow_navigation = filter_sign_in_navigation,
              .on_new_window = {},
              .on_message = [](std::string_view /*source*/, std::string_view text) { forward_sign_in_message(text); },
              .on_fault = [](std::string_view text) { log_line("sign-in webview: {}", text); },
          })
          .map_error(prefixed("could not start Microsoft sign-in: ")));
  window->show();
  return window;
}

}  // namespace mirn
