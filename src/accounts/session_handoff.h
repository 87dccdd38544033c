#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "base/path.h"
#include "core/cancel.h"

// Keeps a running game's Minecraft token usable. The in-game client mod asks through session-request.json in the data
// folder and gets its answer in quarlix/session-refresh.json in its game folder; shortly before the game's own token
// expires the page is told once.

namespace mirn {

/// What the launch knows of one started game.
struct GameSession {
  CancelToken stop;  ///< Set, at the latest, once the game process has ended.
  std::int64_t expires_at = 0;
  std::string access_token;
  Path game_dir;
  std::string uuid;
};

/// The request thread's own state; `renewed` is shared with the notice thread.
struct SessionWatch {
  GameSession game;
  std::string last_token;
  std::int64_t last_refresh_ms = 0;
  std::shared_ptr<std::atomic<bool>> renewed = std::make_shared<std::atomic<bool>>(false);
};

/// Starts the request and the notice thread of one game, detached; they end with its stop token.
Result<void> start_session_watchers(GameSession game);

/// One pass of the request thread: takes this game's request, if there is one, and answers it.
void answer_session_request(SessionWatch& watch);

/// One pass of the notice thread. Gives true once it has sent the notice.
bool check_session_expiry(const SessionWatch& watch, bool notice_sent);

/// Deletes the token that was handed to the game. The launch calls it when the game has ended.
void remove_session_handoff(const Path& game_dir);

/// The same folder, after canonicalisation or, failing that, by text without trailing separators and dots.
bool same_game_folder(const Path& a, const Path& b);

}  // namespace mirn
