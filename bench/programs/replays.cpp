// Lists the replays of the data folder that APPDATA names, which the caller filled, and prints "{milliseconds}
// {replays listed}": the milliseconds of one listing in the fastest of the rounds (5 without an argument), each round
// listing as often as the second argument says (once without). Further arguments are data folders that the listings
// of a round take in turn, in place of APPDATA's.

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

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
  const int listings = arguments.size() > 2 ? std::stoi(arguments[2]) : 1;
  const std::vector<std::string> folders(arguments.begin() + std::min<std::size_t>(arguments.size(), 3),
                                         arguments.end());
  auto fastest = std::chrono::nanoseconds::max();
  std::size_t listed = 0;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int listing = 0; listing < listings; ++listing) {
      if (!folders.empty()) platform::set_environment_variable("APPDATA", folders[listing % folders.size()]);
      listed = replays_list().size();
    }
    fastest = std::min(fastest, (std::chrono::steady_clock::now() - start) / listings);
  }
  fmt::print("{} {}\n", std::chrono::duration<double, std::milli>(fastest).count(), listed);
  return 0;
}
