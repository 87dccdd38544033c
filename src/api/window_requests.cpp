/*
 * Forwards window commands to the UI event handling and opens links in the browser.
 */
#include "api/request.h"
#include "core/ui_events.h"
#include "platform/shell.h"

namespace mirn {
namespace {

void send_window_command(const std::string& name, std::int64_t number) { send_ui_command(WindowCommand{name, number}); }

Result<void> open_url(std::string_view url) {
  if (!url.starts_with("https://")) return fail("only https links");
  return platform::open_url_in_browser(url);
}

}  // namespace

RequestTable window_requests() {
  return {
      {"window", send_window_command},
      {"openUrl", open_url},
  };
}

}  // namespace mirn
