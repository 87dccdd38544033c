#include "accounts/session_handoff.h"

#include "accounts/account_store.h"
#include "accounts/minecraft_session.h"
#include "base/text.h"
#include "core/files.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/redaction.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace mirn {
namespace {

constexpr std::int64_t kMaxRequestAgeMs = 600'000;
constexpr std::int64_t kStoredTokenMargin = 1'200;
constexpr std::int64_t kRetryAfterMs = 30'000;
constexpr std::int64_t kNoticeMargin = 300;
constexpr int kNoticeEverySeconds = 60;

Path request_file() { return data_dir() / "session-request.json"; }
Path answer_file(const Path& game_dir) { return game_dir / "quarlix" / "session-refresh.json"; }

std::string normalized_uuid(std::string_view uuid) { return to_lower_ascii(replace_all(uuid, "-", "")); }

std::string_view without_trailing_separators(std::string_view path) {
  while (!path.empty() && contains("/\\.", path.substr(path.size() - 1))) path.remove_suffix(1);
  return path;
}

bool fresh_enough(const Json& created, std::int64_t now) {
  if (!created.is_number_integer()) return false;
  if (created.is_number_unsigned() && created.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    return false;
  }
  const auto at = created.get<std::int64_t>();
  return at >= 0 && now - at <= kMaxRequestAgeMs;
}

// Reads and, when the request is this game's, deletes it. From then on a request that fails a check is dropped.
std::optional<Json> take_request(const GameSession& game) {
  const auto text = read_file(request_file());
  if (!text) return std::nullopt;
  auto request = parse_json(*text);
  if (!request) return std::nullopt;
  const auto& asked_for = text_at(*request, "gameDir");
  if (asked_for.empty() || !same_game_folder(Path(asked_for), game.game_dir)) return std::nullopt;
  std::ignore = platform::remove_file(request_file());
  return std::move(*request);
}

// Under the session lock: a newer stored token without the network, else a refresh at most every 30 s.
std::string choose_token(SessionWatch& watch, const Account& stored, std::int64_t now_ms) {
  if (stored.expires_at > now_ms / 1000 + kStoredTokenMargin && stored.access_token != watch.last_token) {
    return stored.access_token;
  }
  if (now_ms - watch.last_refresh_ms < kRetryAfterMs) return {};
  auto renewed = refresh_account(stored);
  watch.last_refresh_ms = now_ms;
  if (!renewed) {
    log_line("session request: refresh failed: {}", redact_secrets(renewed.error().text));
    return {};
  }
  return renewed->access_token;
}

Result<void> hand_over(const SessionWatch& watch, const std::string& uuid, const std::string& token) {
  Json answer = Json::object();
  answer["uuid"] = uuid;
  answer["accessToken"] = token;
  answer["created"] = unix_time_ms();
  return write_file_atomic(answer_file(watch.game.game_dir), answer, {".tmp", Durability::kCached});
}

void session_request_loop(SessionWatch watch) {
  const CancelScope scope(watch.game.stop);
  // The pause ends early once the game has ended, so no pass runs after it.
  while (sleep_cancellable(1s)) answer_session_request(watch);
  remove_session_handoff(watch.game.game_dir);
}

void session_expiry_notice_loop(SessionWatch watch) {
  const CancelScope scope(watch.game.stop);
  bool notice_sent = false;
  while (true) {
    for (int second = 0; second < kNoticeEverySeconds; ++second) {
      if (!sleep_cancellable(1s)) return;
    }
    notice_sent = check_session_expiry(watch, notice_sent);
  }
}

}  // namespace

bool same_game_folder(const Path& a, const Path& b) {
  const auto canonical_a = platform::canonical_path(a);
  const auto canonical_b = platform::canonical_path(b);
  if (canonical_a && canonical_b) return *canonical_a == *canonical_b;
  return equals_ignore_case(without_trailing_separators(to_valid_utf8(a.text())),
                            without_trailing_separators(to_valid_utf8(b.text())));
}

void answer_session_request(SessionWatch& watch) {
  const auto request = take_request(watch.game);
  if (!request) return;
  const auto now = unix_time_ms();
  if (!fresh_enough(member(*request, "created"), now)) return;
  const auto uuid = normalized_uuid(text_at(*request, "uuid"));
  if (uuid.empty() || uuid != normalized_uuid(watch.game.uuid)) return;

  const std::lock_guard session(session_lock());
  const auto stored = find_account(uuid);
  if (!stored || normalized_uuid(stored->uuid) != uuid) return;
  const auto token = choose_token(watch, *stored, now);
  if (token.empty() || token == watch.last_token) return;
  if (!hand_over(watch, uuid, token)) return;
  log_line("session request: delivered a renewed Minecraft session to the game");
  watch.last_token = token;
  watch.renewed->store(true);
}

bool check_session_expiry(const SessionWatch& watch, bool notice_sent) {
  const auto stored = find_account(watch.game.uuid);
  if (!stored) return notice_sent;
  const auto limit = now_in_seconds() + kNoticeMargin;
  if (limit >= stored->expires_at) {
    const std::lock_guard session(session_lock());
    if (const auto again = find_account(watch.game.uuid); again && limit >= again->expires_at) {
      std::ignore = refresh_account(*again);
    }
  }
  if (notice_sent || watch.renewed->load() || limit < watch.game.expires_at) return notice_sent;
  emit_page_event("sessionNotice",
                  {{"en",
                    "Your running Minecraft session is about to expire. Restart Minecraft before joining another "
                    "server. Sign in again if asked."},
                   {"de",
                    "Die Sitzung des laufenden Spiels läuft bald ab. Starte Minecraft vor dem nächsten Serverbeitritt "
                    "neu. Melde dich erneut an, falls du dazu aufgefordert wirst."}});
  return true;
}

Result<void> start_session_watchers(GameSession game) {
  SessionWatch watch{.game = std::move(game)};
  watch.last_token = watch.game.access_token;
  TRY(start_detached([watch] { session_request_loop(watch); }));
  return start_detached([watch] { session_expiry_notice_loop(watch); });
}

void remove_session_handoff(const Path& game_dir) { std::ignore = remove_file_if_present(answer_file(game_dir)); }

}  // namespace mirn
