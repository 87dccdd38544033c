// Times the state snapshot with 20 and with 200 profiles, in a data folder of its own. Each line: profiles,
// microseconds (the best of many runs).

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "api/state_snapshot.h"
#include "base/encoding.h"
#include "config/builtin.h"
#include "config/settings_changes.h"
#include "core/files.h"
#include "platform/crypto.h"
#include "platform/environment.h"

namespace {

using namespace mirn;

// Profiles as the page makes them, each with a few mods of its own, so that their size is a player's.
Config settings_with(int profiles) {
  auto config = default_config();
  config.profiles = {default_profile()};
  for (int index = 1; index < profiles; ++index) {
    auto profile = default_profile();
    profile.id = fmt::format("pack-{}", index);
    profile.name = fmt::format("Pack {}", index);
    profile.locked = false;
    profile.extra_mods = {"iris", "xaeros-minimap", "appleskin"};
    profile.pinned_mods = {{"iris", "AbCdEf12"}};
    config.profiles.push_back(std::move(profile));
  }
  config.selected_profile = "quarlix";
  return config;
}

double best_microseconds(int runs) {
  double best = 1e18;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    (void)build_state_snapshot();
    best = std::min(best, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  const auto folder = platform::temp_directory().child("mirn-bench-state-" + to_hex(platform::random_bytes(8))).value();
  platform::set_environment_variable("APPDATA", folder.text());
  fmt::print("profiles microseconds\n");
  for (const int profiles : {20, 200}) {
    if (!replace_config(settings_with(profiles))) return 1;
    (void)best_microseconds(5);  // Warm the caches and the allocator.
    fmt::print("{} {:.1f}\n", profiles, best_microseconds(200));
  }
  std::ignore = remove_tree(folder);
}
