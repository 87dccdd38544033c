/*
 * Runs a background thread that posts the chat cursors to the backend, raises them by the answer
 * and hands that answer to the page, and also carries out the page's own chat actions. Two pieces
 * of shared state have a lock each: the thread's flags and the cursors, which say how far the sync
 * got. An action other than history goes through plan to a single request, after which the thread
 * is woken if the plan says so. Replies are checked against the current login before they touch
 * the cache, the cursors or the page.
 */
#include "community/chat_sync.h"

#include <array>
#include <cmath>
#include <limits>
#include <mutex>

#include "base/encoding.h"
#include "base/text.h"
#include "community/backend.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "net/net_state.h"
#include "net/offline_cache.h"
#include "platform/clock.h"

namespace mirn {
namespace {

struct Control {
  std::mutex lock;
  bool started = false;
  bool visible = false;
  // Stays set until a wait or a loop turn takes it, so a wake raised while a pass is under way
  // still cuts the following wait short.
  bool wake = false;
};

struct Cursors {
  std::mutex lock;
  std::int64_t after_msg = 0;
  std::int64_t after_event = 0;
  // Sent as `booted`. It is false until a reply has been taken in, and again after a reset; while
  // it is false, an offline failure replays the stored reply.
  bool synced = false;
};

Control& control() {
  // Never destroyed, so the background thread can still take the lock while the process tears down
  // its statics.
  static auto& value = *new Control;
  return value;
}

Cursors& cursors() {
  static auto& value = *new Cursors;
  return value;
}

void wake_sync() {
  {
    // The flag goes up before the sleepers are woken. The other way round, a sleeper could test it
    // too early and sleep on.
    const std::lock_guard guard(control().lock);
    control().wake = true;
  }
  wake_sleepers();
}

std::int64_t cursor_of(const Json& value) {
  const double number = value.get<double>();
  if (std::isnan(number)) return 0;
  constexpr auto kLowest = static_cast<double>(std::numeric_limits<std::int64_t>::min());
  // The largest int64 has no exact double and rounds up to 2^63, which no longer fits. The >= test
  // below therefore catches 2^63 itself, whose cast would be undefined.
  constexpr auto kHighest = static_cast<double>(std::numeric_limits<std::int64_t>::max());
  if (number <= kLowest) return std::numeric_limits<std::int64_t>::min();
  if (number >= kHighest) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(number);
}

// Cursors never move back: from 40, the ids 38 and 42 lead to 42. A candidate that is not a number
// changes nothing.
void raise(std::int64_t& cursor, const Json& candidate) {
  if (candidate.is_number()) cursor = std::max(cursor, cursor_of(candidate));
}

// A reply that was asked for with another login than the one stored now belongs to the player before: a logout or
// an account switch happened while it travelled.
bool still_logged_in_as(const std::string& token) {
  const auto login = community_login();
  return login && login->token == token;
}

// The caller holds the cursors' lock, which cannot be taken twice by one thread. Message ids count
// besides `lastMsg`, so the highest of them wins.
void raise_locked(Cursors& state, const Json& reply) {
  if (reply.is_object()) {
    raise(state.after_msg, member(reply, "lastMsg"));
    if (const auto& messages = member(reply, "messages"); messages.is_array()) {
      for (const auto& message : messages) {
        if (message.is_object()) raise(state.after_msg, member(message, "id"));
      }
    }
    raise(state.after_event, member(reply, "lastEvent"));
  }
  state.synced = true;
}

void sync_succeeded(const std::string& key, const std::string& token, const Json& reply) {
  // Comes before the login test because any reply proves the connection works, even one meant for
  // a login that is gone.
  set_online(true);
  if (!still_logged_in_as(token)) return;
  net_cache_store(key, chat_offline_copy(reply));
  {
    // Under the cursors' lock, so that a logout cannot reset them between the test and the raise.
    const std::lock_guard guard(cursors().lock);
    if (!still_logged_in_as(token)) return;
    raise_locked(cursors(), reply);
  }
  // Tested once more because the login may have changed since the lock was released; the event is
  // sent without holding it.
  if (still_logged_in_as(token)) emit_page_event("chatSync", reply);
}

void sync_failed(const std::string& key, const Error& error) {
  if (is_offline_failure(error)) {
    set_online(false);
    bool synced = false;
    {
      const std::lock_guard guard(cursors().lock);
      synced = cursors().synced;
    }
    if (!synced) {
      if (const auto stored = net_cache_load(key))
        emit_page_event("chatSync", chat_offline_replay(stored->data, stored->at));
    }
  }
  emit_page_event("chatError", Json(error.text));
}

/// False when there is no login to sync for, and nobody asked for a pass meanwhile.
bool sync_once() {
  // Taken once for the whole pass, so that the token sent, the cache key and the later login test
  // belong to the same player.
  const auto login = community_login();
  if (!login) return false;
  const auto body = chat_sync_body();
  const auto key = net_cache_key(login->uuid, "chat-sync-state");
  const auto reply = community_http(community_base_url(), "POST", "/sync", body, login->token, true);
  if (reply) {
    sync_succeeded(key, login->token, *reply);
  } else {
    sync_failed(key, reply.error());
  }
  return true;
}

void wait_for_next_pass() {
  bool visible = false;
  {
    const std::lock_guard guard(control().lock);
    visible = control().visible;
  }
  // The interval is fixed when the wait begins. Showing the chat during a 12 s wait ends it
  // through the wake flag, while hiding it takes effect at the next wait.
  sleep_unless(visible ? 3s : 12s, [] {
    const std::lock_guard guard(control().lock);
    return control().wake;
  });
  const std::lock_guard guard(control().lock);
  control().wake = false;
}

void chat_sync_loop() {
  for (;;) {
    if (!sync_once()) {
      // A login that arrived while this pass found none has asked for a pass: it must not be left unsynced.
      const std::lock_guard guard(control().lock);
      if (!control().wake) {
        // Cleared under the lock that start_chat_sync takes: a caller either finds the thread
        // running and leaves it a wake, or finds it gone and starts another.
        control().started = false;
        return;
      }
      control().wake = false;
      continue;
    }
    wait_for_next_pass();
  }
}

std::string text_of(const Json& body, std::string_view key) { return as_text(member(body, key)); }

Json copy_of(const Json& body, std::string_view key) { return member(body, key); }

Json conv_and_id(const Json& body) { return Json{{"conv", text_of(body, "conv")}, {"id", copy_of(body, "id")}}; }

Json send_body(const Json& body) {
  Json sent{{"text", text_of(body, "text")}};
  // A conversation wins over a recipient: `to` is sent just when `conv` is empty.
  if (auto conv = text_of(body, "conv"); !conv.empty()) {
    sent["conv"] = std::move(conv);
  } else {
    sent["to"] = text_of(body, "to");
  }
  const auto& reply = member(body, "reply");
  if (!reply.is_null() && reply != Json("")) sent["reply"] = reply;
  return sent;
}

std::string history_path(const Json& body) {
  auto path = fmt::format("/history?conv={}&limit=50", url_encode_component(text_of(body, "conv")));
  if (const auto& before = member(body, "before"); before.is_number() && before.get<double>() > 0)
    path += fmt::format("&before={}", cursor_of(before));
  return path;
}

constexpr std::array<std::string_view, 7> kNameActions = {
    "friends/add", "friends/accept", "friends/deny", "friends/cancel", "friends/remove", "block", "unblock"};

struct Planned {
  std::string path;
  std::optional<Json> body;
  bool wakes = true;
};

// Turns an action into its path and a body rebuilt from the fields named here, so other fields
// from the page are dropped. An unknown action gives none, and nothing is sent.
std::optional<Planned> plan(std::string_view action, const Json& body) {
  const auto slash = fmt::format("/{}", action);
  if (action == "send") return Planned{"/send", send_body(body)};
  if (action == "read") return Planned{"/read", Json{{"conv", text_of(body, "conv")}}, false};
  if (action == "open") return Planned{"/open", Json{{"name", text_of(body, "name")}}, false};
  if (action == "unread" || action == "msg/delete") return Planned{slash, conv_and_id(body)};
  if (action == "msg/edit") {
    auto sent = conv_and_id(body);
    sent["text"] = std::string(first_chars(text_of(body, "text"), 500));
    return Planned{slash, std::move(sent)};
  }
  if (action == "msg/react") {
    auto sent = conv_and_id(body);
    sent["emoji"] = text_of(body, "emoji");
    // Just a JSON true switches the reaction on; a missing value or the string "true" switches it
    // off.
    sent["on"] = member(body, "on") == Json(true);
    return Planned{slash, std::move(sent)};
  }
  if (action == "groups/create")
    return Planned{slash, Json{{"name", text_of(body, "name")}, {"members", copy_of(body, "members")}}};
  if (std::ranges::find(kNameActions, action) != kNameActions.end())
    return Planned{slash, Json{{"name", text_of(body, "name")}}};
  return std::nullopt;
}

}  // namespace

std::string_view chat_action_lane(std::string_view action) {
  if (std::ranges::find(kNameActions, action) != kNameActions.end()) return "people";
  // The other actions are their own lane. That result views the caller's string and is valid no
  // longer than it.
  if (action == "read" || action == "unread") return "reading";
  return action;
}

void start_chat_sync() {
  bool start = false;
  {
    const std::lock_guard guard(control().lock);
    start = !control().started;
    control().started = true;
    // A running thread is asked for a pass. A new one begins with a pass anyway, so a leftover
    // wake is cleared.
    control().wake = !start;
  }
  if (start) {
    run_in_background(chat_sync_loop);
  } else {
    wake_sleepers();
  }
}

void set_chat_visible(bool visible) {
  {
    const std::lock_guard guard(control().lock);
    control().visible = visible;
  }
  if (visible) wake_sync();
}

Result<Json> chat_action(std::string_view action, const Json& body) {
  const Json& fields = body.is_object() ? body : Json::object();
  if (action == "history") return community_get_cached("GET", history_path(fields), std::nullopt, true);
  const auto planned = plan(action, fields);
  if (!planned) return fail("unknown chat action \"{}\"", action);
  auto answer = community_request("POST", planned->path, planned->body, true);
  // Done whether or not the request succeeded, so the page catches up with the backend's state in
  // both cases.
  if (planned->wakes) wake_sync();
  return answer;
}

// The login has to be gone before this runs. A late reply then either raised the cursors earlier
// and is wiped here, or fails its login test under the same lock.
void reset_chat_cursors() {
  const std::lock_guard guard(cursors().lock);
  cursors().after_msg = 0;
  cursors().after_event = 0;
  cursors().synced = false;
}

Json chat_sync_body() {
  const std::lock_guard guard(cursors().lock);
  return Json{{"client", "app"},
              {"booted", cursors().synced},
              {"afterMsg", cursors().after_msg},
              {"afterEvent", cursors().after_event}};
}

void raise_chat_cursors(const Json& reply) {
  const std::lock_guard guard(cursors().lock);
  raise_locked(cursors(), reply);
}

Json chat_offline_copy(const Json& reply) {
  if (!reply.is_object()) return reply;
  Json copy = reply;
  for (const auto* key : {"messages", "events", "typing"}) copy.erase(key);
  return copy;
}

// Puts back empty `messages` and `events` arrays, which the stored copy lacks, and marks the reply
// as old with `offline` and `savedAt`.
Json chat_offline_replay(const Json& copy, std::int64_t saved_at) {
  if (!copy.is_object()) return copy;
  Json replay = copy;
  replay["offline"] = true;
  replay["savedAt"] = saved_at;
  replay["messages"] = Json::array();
  replay["events"] = Json::array();
  return replay;
}

}  // namespace mirn
