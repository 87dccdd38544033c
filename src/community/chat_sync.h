#pragma once

#include <string_view>

#include "base/json.h"
#include "base/result.h"

// Keeps the page's chat current while a community login exists: one thread asks the backend what is new, every 3 s
// while the chat is shown and every 12 s otherwise, and pushes each answer as `chatSync`. Any thread.

namespace mirn {

/// Starts the sync thread, or has the running one sync at once.
void start_chat_sync();

/// The chat page is shown or hidden; showing it syncs at once.
void set_chat_visible(bool visible);

/// One of the page's chat actions ("send", "history", "friends/add", ...) with its body.
Result<Json> chat_action(std::string_view action, const Json& body);

/// Which of the chat's lanes an action takes: the actions on one person by name share one, as do a conversation's read
/// and unread, so that a quick block and unblock end as the player left them.
std::string_view chat_action_lane(std::string_view action);

/// Forgets how far the sync got. A logout calls it, so the next login starts from the beginning.
void reset_chat_cursors();

/// The sync request's body for the cursors now, for tests: {client, booted, afterMsg, afterEvent}.
Json chat_sync_body();

/// Raises the cursors by a reply, as a pass does.
void raise_chat_cursors(const Json& reply);

/// The reply without `messages`, `events` and `typing`, as the offline copy keeps it; and that copy replayed.
Json chat_offline_copy(const Json& reply);
Json chat_offline_replay(const Json& copy, std::int64_t saved_at);

}  // namespace mirn
