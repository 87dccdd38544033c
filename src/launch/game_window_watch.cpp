/*
 * Polls until the started game shows a window, then keeps the profile in "starting" until the game
 * signals that it has loaded, and only then reports "running". Both waits also watch the `stop`
 * signal, so neither goes on long after the game has ended. The registry is locked only for short
 * reads, not during a wait or the window search.
 */
#include "core/main_window_state.h"
#include "game/registry.h"
#include "launch/game_watchers.h"
#include "media/instant_replay.h"
#include "platform/desktop.h"
#include "platform/game_window.h"
#include "platform/processes.h"

namespace mirn {
namespace {

constexpr Milliseconds kWindowSearchPeriod{300};
constexpr Milliseconds kLoadedWaitStep{250};
// Three minutes. A game that has not signalled by then is reported as running all the same.
constexpr Milliseconds kLoadedWaitLimit{180'000};

bool stop_requested(const std::string& profile) { return game_record(*lock_game_registry(), profile).stop_requested; }

// Once the window is there the game still loads for a while; "running" waits for its signal, or for the limit.
void await_loaded(LoadedSignal& stop, const std::shared_ptr<LoadedSignal>& loaded, const std::string& profile) {
  const auto deadline = steady_now() + kLoadedWaitLimit;
  while (steady_now() < deadline) {
    bool done = false;
    if (loaded) {
      done = loaded->wait_for(kLoadedWaitStep);
    } else {
      // Without a signal `done` stays false, so "running" comes only once the whole limit has
      // passed.
      sleep_for(kLoadedWaitStep);
    }
    // Tested before `done`, so that a stop wins when both have come.
    if (stop.wait_for(Milliseconds(0))) return;
    if (done) break;
  }
  if (game_state_is(profile, "starting") && !stop_requested(profile))
    set_game_state(profile, "running", "Minecraft is running");
}

}  // namespace

void watch_game_window(const std::shared_ptr<LoadedSignal>& stop, const std::string& profile) {
  for (;;) {
    if (stop_requested(profile)) return;
    // Doubles as the pause between two searches, so a stop ends the watch at once instead of after
    // the period.
    if (stop->wait_for(kWindowSearchPeriod)) return;
    if (!game_state_is(profile, "starting")) return;
    platform::ProcessId pid = 0;
    std::shared_ptr<LoadedSignal> loaded;
    {
      // The shared pointer is copied under the lock, which keeps the signal alive for the long
      // wait after the lock is gone.
      auto games = lock_game_registry();
      const auto& record = game_record(*games, profile);
      pid = record.pid;
      loaded = record.loaded;
    }
    if (pid == 0) continue;
    if (platform::find_game_window(platform::process_parent_map(pid)) == 0) continue;
    ir_start(profile, pid);
    if (const auto window = main_window_handle()) platform::lower_from_topmost(window);
    platform::allow_foreground_change();
    minimize_for_game("window");
    set_game_state(profile, "starting", "Optimizing performance - Minecraft is loading (not frozen)");
    return await_loaded(*stop, loaded, profile);
  }
}

void wait_child_process(platform::Subprocess child) {
  if (child.process) child.process->wait();
  // Dropping the record closes its handles and pipes.
}

}  // namespace mirn
