/*
 * Answers the launch, log and stop requests of a game. A launch replies with a whole new state
 * snapshot, a stop with the game state alone.
 */
#include "api/request.h"
#include "api/state_snapshot.h"
#include "config/settings_store.h"
#include "core/threads.h"
#include "game/registry.h"
#include "launch/launch_request.h"
#include "launch/stop_game.h"

namespace mirn {

namespace {

Reply launch_request(const LaunchRequest& request) {
  TRY(run_launch_request(with_selected_profile(request)));
  // Reached only after a successful launch request. The settings lock is a temporary that ends
  // with the condition, so it is no longer held while the snapshot is built.
  if (lock_settings()->close_on_launch) run_in_background(launch_watchdog);
  return build_state_snapshot();
}

Reply stop_game_request(const std::string& profile) {
  if (auto stopped = stop_game(profile); !stopped) return Failure(std::move(stopped.error()));
  return game_state_payload();
}

}  // namespace

RequestTable game_requests() {
  return {
      {"launch", launch_request},
      {"gameLog", read_game_log},
      {"clearGameLog", clear_game_log},
      {"stopGame", stop_game_request},
  };
}

}  // namespace mirn
