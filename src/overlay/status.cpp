/*
 * Runs the slow half of the overlay: a loop of passes that re-reads changed settings, watches for
 * the game and fetches the server status and the chat. Results leave through the shared overlay
 * setters, and a layout reload is only requested by raising a flag. The reply parser keeps its
 * whole memory in the cursor it is handed, so it can be called without the thread.
 */
#include "overlay/status.h"

#include <re2/re2.h>

#include <fmt/format.h>

#include "base/text.h"
#include "community/backend.h"
#include "community/server_ping.h"
#include "config/settings_store.h"
#include "core/deployment.h"
#include "launch/bedrock.h"
#include "overlay/layout.h"
#include "overlay/shared.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/overlay_window.h"

namespace mirn {
namespace {

constexpr auto kPass = 2s;
constexpr int kMissesBeforeEnd = 8;
constexpr auto kSyncEvery = 10s;
constexpr auto kStatusEvery = 60s;

// Replaces picture markers, so "look [img:3fa9]" reads "look [picture]". Only lower-case
// hexadecimal digits match; other text stays as it is. The pattern is compiled once, on the first
// call.
std::string with_pictures_named(std::string text) {
  static const RE2 picture(R"(\[img:[0-9a-f]+\])");
  RE2::GlobalReplace(&text, picture, "[picture]");
  return text;
}

// An id that is negative or not whole moves nothing.
std::int64_t id_of(const Json& value) {
  if (value.is_number_integer()) return std::max<std::int64_t>(0, value.get<std::int64_t>());
  return 0;
}

struct StatusThread {
  std::optional<std::int64_t> settings_modified;
  int misses = 0;
  std::optional<Instant> last_status;
  std::optional<Instant> last_sync;
  SyncCursor cursor;

  void follow_settings() {
    const auto info = platform::file_info(config_path());
    // A missing file or one that is no newer keeps the current settings. With no known time yet,
    // the file is read whatever its age.
    if (!info || (settings_modified && info->modified_ns <= *settings_modified)) return;
    auto read = load_overlay_settings();
    set_overlay_settings(std::move(read.settings));
    settings_modified = read.modified;
  }

  void fetch_status() {
    if (last_status && elapsed_since(*last_status) <= kStatusEvery) return;
    // Set before the request, so a server that does not answer is also asked only about once a
    // minute.
    last_status = steady_now();
    set_overlay_status_text(server_status_line(brand_server_status("quarlix", deployment_text("communityServer"))));
  }

  void sync_notes() {
    const auto login = community_login();
    if (!login) return;
    if (last_sync && elapsed_since(*last_sync) < kSyncEvery) return;
    last_sync = steady_now();
    const auto reply = community_request("POST", "/sync", sync_request_body(cursor), true);
    // A failed request leaves the cursor as it was, so the next sync asks from the same ids. It
    // still counts for the ten-second wait.
    if (!reply) return;
    add_overlay_notes(read_sync_reply(cursor, *reply, login->name), steady_now());
  }

  // One pass; false when the overlay is to end.
  bool pass() {
    // Comes before the settings are taken below, so that switching the overlay off in the file
    // ends it in this same pass.
    follow_settings();
    if (!platform::file_info(overlay_layout_path())) overlay_layout_reload() = true;
    const auto settings = overlay_settings();
    if (!settings.enabled) return false;
    if (find_bedrock_process().empty()) {
      // Only misses in a row count: with a pass every 2 seconds, the eighth comes after roughly 16
      // seconds, and a game that restarts sooner keeps its overlay.
      if (++misses >= kMissesBeforeEnd) return false;
    } else {
      misses = 0;
    }
    if (settings.server_status) fetch_status();
    if (settings.notifications) sync_notes();
    return true;
  }
};

}  // namespace

std::string server_status_line(const ServerStatus& status) {
  return status.online ? fmt::format("Quarlix \u00b7 {} online", status.players) : "Quarlix \u00b7 offline";
}

Json sync_request_body(const SyncCursor& cursor) {
  return {{"client", "app"},
          {"booted", cursor.booted},
          {"afterMsg", cursor.after_message},
          {"afterEvent", cursor.after_event}};
}

std::vector<std::string> read_sync_reply(SyncCursor& cursor, const Json& reply, std::string_view own_name) {
  static const Json kNothing = Json::object();
  const auto& body = reply.is_object() ? reply : kNothing;
  std::vector<std::string> notes;
  for (const auto& message : list_at(body, "messages")) {
    if (!message.is_object()) continue;
    // Moves for the user's own messages and during the first sync too, although neither makes a
    // note. Taking the maximum means a reply out of order cannot move the cursor back.
    cursor.after_message = std::max(cursor.after_message, id_of(member(message, "id")));
    const auto& sender = text_at(member(message, "from"), "name");
    if (cursor.booted && !sender.empty() && !equals_ignore_case(sender, own_name)) {
      notes.push_back(fmt::format("{}: {}", sender, with_pictures_named(text_at(message, "text"))));
    }
  }
  if (const auto& last = member(body, "lastMsg"); last.is_number_integer()) {
    cursor.after_message = std::max(cursor.after_message, last.get<std::int64_t>());
  }
  if (const auto& last = member(body, "lastEvent"); last.is_number_integer()) {
    cursor.after_event = std::max(cursor.after_event, last.get<std::int64_t>());
  }
  for (const auto& person : list_at(body, "friends")) {
    if (!person.is_object()) continue;
    const auto& name = text_at(person, "name");
    const bool online = flag_at(person, "online");
    const auto seen = cursor.friends_online.find(name);
    // A friend not seen before counts as offline, so one who first appears online after the first
    // sync makes a note.
    const bool was_online = seen != cursor.friends_online.end() && seen->second;
    if (online && cursor.booted && !was_online) notes.push_back(fmt::format("{} is now online", name));
    cursor.friends_online[name] = online;
  }
  // Set only after both loops, which must still see the old value to stay silent on the first
  // sync.
  cursor.booted = true;
  // Drops from the front: of five notes with a limit of three, the first two go. The size check
  // keeps the iterator arithmetic inside the vector.
  if (notes.size() > kMostNotes) notes.erase(notes.begin(), notes.end() - kMostNotes);
  return notes;
}

void overlay_status_loop(std::optional<std::int64_t> settings_modified) {
  StatusThread thread{settings_modified};
  do {
    // Sleeps before the first pass as well.
    sleep_for(kPass);
  } while (thread.pass());
  platform::close_overlay_window();
}

}  // namespace mirn
