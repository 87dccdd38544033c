#pragma once

#include <string_view>

#include "community/backend.h"

// The three ways to a community login: the active Microsoft account, a login that the client mod saved in a game
// folder, and a pairing code from the game. None asks for a password. Any thread.

namespace mirn {

/// True when it made and stored a new login; false when one was usable already or every way failed (logged).
/// Attempts take turns, so threads that start together make one login.
bool community_auto_login();

/// Takes over the newest of the client mod's saved logins of the active account that the backend still accepts.
Result<BackendLogin> import_client_login();

/// Trades the six characters that the game shows for a login.
Result<BackendLogin> pair_with_code(std::string_view code);

/// After a 401: logs in anew, or tells the page that the chat is disconnected.
void announce_chat_login();

/// `community_auto_login` on a detached thread, for the follow-ups of a game's end or an account change.
void community_login_in_background();

/// `announce_chat_login` on a detached thread; one per 401, as the attempts take turns.
void announce_chat_login_in_background();

/// With false, the two above do nothing. For a process in which the data folder and the settings change under a
/// follow-up that was started for another (the unit tests).
void allow_background_logins(bool allowed);

/// Never returns: retries the automatic login every 30 s while none is usable and a backend is set up.
void community_login_loop();

}  // namespace mirn
