// A game that prints many lines, read as the launcher reads a game. "print N" prints N game-like lines (the
// reference pipes them to cat). "watch N" starts "print N" and reads its output through the launcher's reader, and
// prints: milliseconds, resident kilobytes after a tenth of the lines and at the end, the state snapshot's
// microseconds when idle and the slowest while the lines flowed.

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "api/state_snapshot.h"
#include "base/encoding.h"
#include "base/text.h"
#include "core/files.h"
#include "game/registry.h"
#include "launch/game_watchers.h"
#include "platform/crypto.h"
#include "platform/environment.h"
#include "platform/processes.h"

namespace {

using namespace mirn;

void print_lines(long count) {
  std::string text;
  for (long line = 1; line <= count; ++line) {
    text += fmt::format("[12:00:00] [Render thread/INFO]: Line {} of the game's output\n", line);
    if (text.size() > 8192) {
      std::fwrite(text.data(), 1, text.size(), stdout);
      text.clear();
    }
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
}

double state_microseconds() {
  const auto start = std::chrono::steady_clock::now();
  (void)build_state_snapshot();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

std::uint64_t resident_kb() {
  const auto usage = platform::process_usage(platform::current_process_id());
  return usage ? usage->resident_bytes / 1024 : 0;
}

int watch(long count) {
  const auto folder =
      platform::temp_directory().child("mirn-bench-output-" + to_hex(platform::random_bytes(8))).value();
  platform::set_environment_variable("APPDATA", folder.text());
  double idle_state = 1e18;
  for (int run = 0; run < 50; ++run) idle_state = std::min(idle_state, state_microseconds());

  const std::string profile = "bench";
  register_launch(profile);
  const auto started = std::chrono::steady_clock::now();
  platform::Command command{.program = platform::executable_path().value(),
                            .arguments = {"print", std::to_string(count)},
                            .output = platform::Stream::kPipe};
  auto child = platform::spawn(command);
  if (!child) return 1;
  auto file = platform::File::open(folder / "latest-game.log", platform::OpenMode::kTruncate);
  auto slot =
      std::make_shared<Guarded<std::optional<platform::File>>>(file ? std::optional(std::move(*file)) : std::nullopt);

  std::atomic<bool> done = false;
  std::atomic<std::uint64_t> early_kb = 0;
  double slowest_state = 0;
  std::thread asker([&] {
    while (!done) {
      slowest_state = std::max(slowest_state, state_microseconds());
      if (early_kb == 0 && lock_game_registry()->idle[profile].seq >= static_cast<std::uint64_t>(count / 10))
        early_kb = resident_kb();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  read_game_output(profile, std::move(child->output), slot, "");
  child->process->wait();
  const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  done = true;
  asker.join();
  fmt::print("{:.1f} {} {} {:.1f} {:.1f}\n", ms, early_kb.load(), resident_kb(), idle_state, slowest_state);
  slot->lock()->reset();
  std::ignore = remove_tree(folder);
  // The last batch's forwarder still runs for a moment.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  if (arguments.size() == 3 && arguments[1] == "print") {
    print_lines(std::stol(arguments[2]));
    return 0;
  }
  if (arguments.size() == 3 && arguments[1] == "watch") return watch(std::stol(arguments[2]));
  std::fputs("bench-game_output print N | watch N\n", stderr);
  return 2;
}
