#include "community/presence.h"

#include <array>
#include <mutex>
#include <optional>

#include "community/backend.h"
#include "config/settings_store.h"
#include "core/log.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "platform/clock.h"

namespace mirn {
namespace {

constexpr std::array<std::string_view, 4> kStatuses = {"ONLINE", "AFK", "DO_NOT_DISTURB", "OFFLINE"};

// One post at a time: two posts under way may reach the backend in either order, and the one that arrives last is
// what friends see. A status chosen while a post travels waits in `next`, where a later choice replaces it.
struct Outbox {
  std::mutex mutex;
  std::optional<std::string> next;
  bool posting = false;
};

Outbox& outbox() {
  static auto& box = *new Outbox;
  return box;
}

// Nothing to tell without a login or a backend: friends see the status at the next change after a login.
void post_presence(const std::string& status) {
  if (!community_login()) return;
  const auto posted = community_request("POST", "/presence", Json{{"status", status}, {"server", "Mirn Client"}}, true);
  if (posted) return;
  log_line("online status {} not posted: {}", status, posted.error().text);
  // The page puts a technical reason into plain words that would no longer say what failed.
  show_toast("error", "Your friends may still see your last status - the Mirn backend did not take the new one");
}

void post_in_turn() {
  auto& box = outbox();
  for (;;) {
    std::string status;
    {
      const std::lock_guard lock(box.mutex);
      if (!box.next) {
        box.posting = false;
        return;
      }
      status = std::move(*box.next);
      box.next.reset();
    }
    post_presence(status);
  }
}

void announce(const std::string& status) {
  auto& box = outbox();
  {
    const std::lock_guard lock(box.mutex);
    box.next = status;
    if (!box.posting) {
      box.posting = true;
      if (start_detached(post_in_turn)) return;
      box.posting = false;
      box.next.reset();
      log_line("online status: no thread for the post");
      return;
    }
  }
  log_line("online status {} waits for the post under way", status);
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
  announce(std::string(status));
  return std::string(status);
}

}  // namespace mirn
