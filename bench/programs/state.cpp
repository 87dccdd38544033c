// Times the state snapshot with 20 and with 200 profiles, in a data folder of its own. Each line: profiles,
// microseconds (the fastest of many runs, the two counts taken in turns).

#include <fmt/format.h>

#include <cstdlib>

#include "api/state_snapshot.h"
#include "base/encoding.h"
#include "config/builtin.h"
#include "config/settings_changes.h"
#include "core/files.h"
#include "platform/crypto.h"
#include "platform/environment.h"
#include "turns.h"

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

// One sample of a side: its settings in place, the caches and the allocator warm, then the fastest of a few.
double sample_with(int profiles) {
  if (!replace_config(settings_with(profiles))) std::exit(1);
  const auto snapshot = [] { (void)build_state_snapshot(); };
  (void)bench::fastest_of(5, snapshot);
  return bench::fastest_of(20, snapshot);
}

}  // namespace

int main() {
  const auto folder = platform::temp_directory().child("mirn-bench-state-" + to_hex(platform::random_bytes(8))).value();
  platform::set_environment_variable("APPDATA", folder.text());
  const auto fastest = bench::lowest_in_turns(10, {[] { return sample_with(20); }, [] { return sample_with(200); }});
  fmt::print("profiles microseconds\n");
  fmt::print("20 {:.1f}\n", fastest[0]);
  fmt::print("200 {:.1f}\n", fastest[1]);
  std::ignore = remove_tree(folder);
}
