// Runs the mod check once over the jars of the profile "bench", whose `mods` folder the caller filled, with every
// cache cold. Prints "{milliseconds} {problems}". The data folder comes from APPDATA.

#include <fmt/format.h>

#include <chrono>
#include <cstdio>

#include "config/builtin.h"
#include "config/settings_changes.h"
#include "mods/mod_check.h"
#include "platform/environment.h"

int main() {
  using namespace mirn;
  platform::prepare_process("Quarlix.MirnClient.Bench");
  auto config = default_config();
  auto profile = default_profile();
  profile.id = "bench";
  profile.loader = "fabric";
  profile.mc_version = "1.21.11";
  config.profiles = {profile};
  if (const auto saved = replace_config(std::move(config)); !saved) {
    std::fputs(saved.error().text.c_str(), stderr);
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  const auto problems = check_profile_mods("bench");
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  if (!problems) {
    std::fputs(problems.error().text.c_str(), stderr);
    return 1;
  }
  fmt::print("{} {}\n", elapsed.count(), problems->size());
  return 0;
}
