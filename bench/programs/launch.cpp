// Starts the selected profile of a prepared data folder the way a `launch` request does, as often as the argument
// says (3 without), and prints the milliseconds of the fastest, from the request to the running Java process. A first
// start before them only warms the caches. The data folder comes from APPDATA and the services from
// QUARLIX_DEPLOYMENT, as for the launcher.

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "accounts/account_store.h"
#include "accounts/minecraft_session.h"
#include "community/sign_in.h"
#include "game/registry.h"
#include "launch/launch_request.h"
#include "platform/clock.h"
#include "platform/environment.h"

namespace {

using namespace mirn;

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

// The end of the last game still has work on threads of its own, such as its exit's record, which would meet the
// statics going away: the program ends without them.
[[noreturn]] void end(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace

int main(int argc, char** argv) {
  platform::prepare_process("Quarlix.MirnClient.Bench");
  // A game's end starts a login to the community in the background, which has no backend here: it would take the
  // account's session from the next start.
  allow_background_logins(false);
  const Account player{.uuid = "2f9c7a41b3e04d0f8a66c1d25e7b9f03",
                       .name = "Bench",
                       .access_token = "bench-token",
                       .expires_at = now_in_seconds() + 86'400,
                       .refresh_token = "bench-refresh"};
  if (!save_accounts({player.uuid, {player}})) end(1);

  const int runs = 1 + (argc > 1 ? std::stoi(argv[1]) : 3);
  std::vector<std::int64_t> times;
  for (int run = 0; run < runs; run++) {
    Milliseconds took{};
    if (!start_once("bench", took)) end(1);
    if (run > 0) times.push_back(took.count());
  }
  fmt::print("{}\n", std::ranges::min(times));
  end(0);
}
