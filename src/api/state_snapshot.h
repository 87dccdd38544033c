#pragma once

#include "api/request.h"

namespace mirn {

/// Everything the page draws from, built anew from the live sources: the settings, the mods, accounts, game and
/// window flags, versions, addresses and the chat, update and game states, keys always in the same order. Holds no
/// token, never waits for the network, never fails. Takes the settings lock once, so the caller must not hold it.
/// Any thread, several at once.
Json build_state_snapshot();

/// The reply of a request that changes settings: the change's error, else the snapshot, taken after the change has
/// let go of the settings lock.
Reply state_after(Result<void> changed);

/// The chat's part of the snapshot: {loggedIn, name, uuid, backendUrl}, or {loggedIn: false, backendUrl}.
Json chat_state(const std::string& backend);
Json chat_state();

}  // namespace mirn
