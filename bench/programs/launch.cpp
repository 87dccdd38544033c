// Starts the selected profile of a prepared data folder the way a `launch` request does, again and again, and prints
// the median milliseconds from the request to the running Java process. The first start only warms the caches.
// The data folder comes from APPDATA and the services from QUARLIX_DEPLOYMENT, as for the launcher.

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "accounts/account_store.h"
#include "accounts/minecraft_session.h"
#include "game/registry.h"
#include "launch/launch_request.h"
#include "platform/clock.h"
#include "platform/environment.h"

namespace {

using namespace mirn;

constexpr int kRuns = 11;

bool start_once(const std::string& profile, Milliseconds& took) {
  if (auto accepted = accept_launch(profile); !accepted) {
    std::fprintf(stderr, "%s\n", accepted.error().text.c_str());
    return false;
  }
  const auto start = steady_now();
  const auto started = run_launch_request({.profile_id = profile});
  took = elapsed_since(start);
  if (!started) {
    std::fprintf(stderr, "%s\n", started.error().text.c_str());
    return false;
  }
  return poll_until([&] { return game_state_is(profile, "idle"); }, 60s, 5ms);
}

}  // namespace

int main() {
  platform::prepare_process("Quarlix.MirnClient.Bench");
  const Account player{.uuid = "2f9c7a41b3e04d0f8a66c1d25e7b9f03",
                       .name = "Bench",
                       .access_token = "bench-token",
                       .expires_at = now_in_seconds() + 86'400,
                       .refresh_token = "bench-refresh"};
  if (!save_accounts({player.uuid, {player}})) return 1;

  std::vector<std::int64_t> times;
  for (int run = 0; run < kRuns; run++) {
    Milliseconds took{};
    if (!start_once("bench", took)) return 1;
    if (run > 0) times.push_back(took.count());
  }
  std::ranges::sort(times);
  fmt::print("{}\n", times[times.size() / 2]);
  return 0;
}
