#include "community/presence.h"

#include <array>

#include "community/backend.h"
#include "config/settings_store.h"
#include "core/threads.h"
#include "platform/clock.h"

namespace mirn {
namespace {

constexpr std::array<std::string_view, 4> kStatuses = {"ONLINE", "AFK", "DO_NOT_DISTURB", "OFFLINE"};

// Lost when there is no login or no backend: the status is still set, and friends see it at the next change.
void post_presence(const std::string& status) {
  if (!community_login()) return;
  std::ignore = community_request("POST", "/presence", Json{{"status", status}, {"server", "Mirn Client"}}, true);
}

}  // namespace

Result<std::string> set_online_status(std::string_view status) {
  if (std::ranges::find(kStatuses, status) == kStatuses.end()) return fail("unknown status");
  {
    auto settings = lock_settings();
    settings->online_status = std::string(status);
    settings->status_changed = unix_time_ms();
    TRY(save_config(*settings));
  }
  run_in_background([status = std::string(status)] { post_presence(status); });
  return std::string(status);
}

}  // namespace mirn
