#include "net/net_state.h"

#include <mutex>

#include "base/text.h"
#include "core/ui_events.h"
#include "platform/clock.h"

namespace mirn {
namespace {

struct NetState {
  std::mutex lock;
  bool online = true;
  std::int64_t since = 0;
};

NetState& state() {
  static NetState value;
  return value;
}

Json state_json(bool online, std::int64_t since) { return Json{{"online", online}, {"since", since}}; }

constexpr std::string_view kNetworkFragments[] = {
    "not reachable",
    "dns",
    "resolve",
    "could not connect",
    "failed to connect",
    "connection",
    "timed out",
    "timeout",
    "io:",
    "network",
    "host",
    "tls",
    "reset",
    "refused",
    "unreachable",
    "http 502",
    "http 503",
    "http 504",
    "http 520",
    "http 521",
    "http 522",
    "http 523",
    "http 524",
};

}  // namespace

void set_online(bool online) {
  std::int64_t since = 0;
  {
    auto& current = state();
    const std::scoped_lock held(current.lock);
    if (current.online == online) return;
    current.online = online;
    current.since = online ? 0 : unix_time_ms();
    since = current.since;
  }
  emit_page_event("netState", state_json(online, since));
}

Json net_state() {
  auto& current = state();
  const std::scoped_lock held(current.lock);
  return state_json(current.online, current.since);
}

bool is_network_failure(std::string_view error) {
  const auto lowered = to_lower_ascii(error);
  for (const auto fragment : kNetworkFragments) {
    if (contains(lowered, fragment)) return true;
  }
  return false;
}

}  // namespace mirn
