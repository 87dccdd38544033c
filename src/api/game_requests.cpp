#include "api/request.h"
#include "game/registry.h"
#include "launch/stop_game.h"

namespace mirn {

namespace {

Reply stop_game_request(const std::string& profile) {
  if (auto stopped = stop_game(profile); !stopped) return Failure(std::move(stopped.error()));
  return game_state_payload();
}

}  // namespace

RequestTable game_requests() {
  return {
      {"gameLog", read_game_log},
      {"clearGameLog", clear_game_log},
      {"stopGame", stop_game_request},
  };
}

}  // namespace mirn
