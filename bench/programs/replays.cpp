// Lists the replays of the data folder that APPDATA names, which the caller filled, as often as asked, and prints
// "{fastest milliseconds} {replays listed}".

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "config/builtin.h"
#include "config/settings_changes.h"
#include "media/replays.h"
#include "platform/environment.h"

int main() {
  using namespace mirn;
  platform::prepare_process("Quarlix.MirnClient.Bench");
  const auto& arguments = platform::command_line();
  const int rounds = arguments.size() > 1 ? std::stoi(arguments[1]) : 5;
  auto config = default_config();
  auto profile = default_profile();
  profile.id = "bench";
  config.profiles = {profile};
  if (const auto saved = replace_config(std::move(config)); !saved) {
    std::fputs(saved.error().text.c_str(), stderr);
    return 1;
  }
  auto fastest = std::chrono::nanoseconds::max();
  std::size_t listed = 0;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    listed = replays_list().size();
    fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
  }
  fmt::print("{} {}\n", std::chrono::duration<double, std::milli>(fastest).count(), listed);
  return 0;
}
