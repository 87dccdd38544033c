#include "community/sign_in.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>

#include "accounts/account_store.h"
#include "accounts/minecraft_session.h"
#include "base/text.h"
#include "community/chat_sync.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "platform/clock.h"

namespace mirn {
namespace {

constexpr std::int64_t kLoginLifetimeMs = 2'505'600'000;
constexpr std::size_t kMostClientLogins = 6;
constexpr std::string_view kNotAccepted = "the Quarlix backend did not accept this account";

std::mutex login_lock;
std::atomic<bool> background_logins = true;

std::string text_member(const Json& value, std::string_view key) { return as_text(member(value, key)); }

// The player that asked, taken when an attempt starts: what the reply is checked against when it arrives.
std::string active_uuid() {
  const auto account = active_account();
  return account ? account->uuid : std::string();
}

// Every login stored here must be one that `community_login` will give back: a token, for the player that asked.
Result<BackendLogin> issued_login(const Json& reply, std::string_view asked_by) {
  BackendLogin login{text_member(reply, "token"), text_member(reply, "uuid"), text_member(reply, "name"),
                     unix_time_ms() + kLoginLifetimeMs, ""};
  if (login.token.empty() || login.uuid.empty() || (!asked_by.empty() && !uuid_equals(login.uuid, asked_by)))
    return fail("{}", kNotAccepted);
  return login;
}

Result<BackendLogin> login_with_account(const Account& account) {
  const auto session = TRY(valid_session());
  const auto reply = TRY(community_http(community_base_url(), "POST", "/auth/launcher",
                                        Json{{"accessToken", session.access_token}}, std::nullopt, false));
  auto login = TRY(issued_login(reply, account.uuid));
  TRY(keep_community_login(login, account.uuid));
  return login;
}

void announce(const BackendLogin& login) {
  emit_page_event("chatAuth", Json{{"loggedIn", true}, {"name", login.name}});
}

std::vector<Path> game_folders() {
  std::vector<std::string> ids;
  {
    const auto settings = lock_settings();
    for (const auto& profile : settings->profiles) ids.push_back(profile.id);
  }
  std::vector<Path> folders;
  folders.reserve(ids.size() + 1);
  for (const auto& id : ids) folders.push_back(instance_dir(id));
  folders.push_back(base_dir() / ".minecraft");
  return folders;
}

// Fractions, texts and numbers beyond the signed range count as 0, an expired login.
std::int64_t whole_number(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    return number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? 0
               : static_cast<std::int64_t>(number);
  }
  return value.is_number_integer() ? value.get<std::int64_t>() : 0;
}

std::optional<BackendLogin> saved_client_login(const Path& folder, const Account& account) {
  const auto file = read_json_file(folder / "config" / "quarlix-backend.json");
  if (!file || !file->is_object()) return std::nullopt;
  BackendLogin login{text_member(*file, "token"), text_member(*file, "uuid"), "",
                     whole_number(member(*file, "expires")), text_member(*file, "url")};
  if (login.uuid.empty() || !uuid_equals(login.uuid, account.uuid)) return std::nullopt;
  if (login.token.empty() || login.expires < unix_time_ms() + 60'000) return std::nullopt;
  if (!login.url.empty() && !is_known_backend_url(login.url)) {
    log_line("ignored a saved client login that points to an unknown backend");
    return std::nullopt;
  }
  return login;
}

std::vector<BackendLogin> client_login_candidates(const std::optional<Account>& account) {
  std::vector<BackendLogin> candidates;
  if (!account) return candidates;
  for (const auto& folder : game_folders()) {
    auto login = saved_client_login(folder, *account);
    if (!login) continue;
    if (std::ranges::any_of(candidates, [&](const BackendLogin& seen) { return seen.token == login->token; })) continue;
    candidates.push_back(std::move(*login));
  }
  std::ranges::stable_sort(candidates, std::greater{}, &BackendLogin::expires);
  return candidates;
}

}  // namespace

Result<BackendLogin> import_client_login() {
  const auto account = active_account();
  const auto candidates = client_login_candidates(account);
  if (candidates.empty())
    return fail("no saved login found - start Quarlix once with the client, or use a code from /zorvapp");
  std::string last_error;
  for (std::size_t i = 0; i < candidates.size() && i < kMostClientLogins; ++i) {
    auto login = candidates[i];
    std::string base = login.url.empty() ? community_base_url() : login.url;
    while (base.ends_with('/')) base.pop_back();
    const auto reply = community_http(base, "POST", "/sync", Json{{"client", "app"}}, login.token, false);
    if (!reply) {
      last_error = reply.error().text;
      continue;
    }
    login.name = as_text(member(member(*reply, "self"), "name"));
    TRY(keep_community_login(login, account->uuid));
    start_chat_sync();
    return login;
  }
  return fail("{}", last_error.empty() ? "the saved logins are no longer valid" : last_error);
}

Result<BackendLogin> pair_with_code(std::string_view typed) {
  const auto code = replace_all(trim(typed), " ", "");
  if (count_chars(code) != 6) return fail("the code has 6 digits - type /zorvapp in game to get one");
  const auto asked_by = active_uuid();
  const auto reply =
      TRY(community_http(community_base_url(), "POST", "/app/pair", Json{{"code", code}}, std::nullopt, false));
  auto login = TRY(issued_login(reply, asked_by));
  TRY(keep_community_login(login, asked_by));
  start_chat_sync();
  return login;
}

bool community_auto_login() {
  // Without a backend there is nobody to ask, and not even the account's session is refreshed for it.
  if (community_login() || community_base_url().empty()) return false;
  const std::lock_guard guard(login_lock);
  if (community_login()) return false;
  if (const auto account = active_account()) {
    const auto login = login_with_account(*account);
    if (login) {
      start_chat_sync();
      announce(*login);
      return true;
    }
    log_line("backend login with the Microsoft account failed: {}", login.error().text);
  }
  const auto login = import_client_login();
  if (!login) {
    log_line("backend login with the client's saved login failed: {}", login.error().text);
    return false;
  }
  announce(*login);
  return true;
}

void announce_chat_login() {
  if (community_auto_login()) return;
  if (!community_login()) emit_page_event("chatAuth", Json{{"loggedIn", false}});
}

void community_login_in_background() {
  if (background_logins) run_in_background([] { community_auto_login(); });
}

void announce_chat_login_in_background() {
  if (background_logins) run_in_background(announce_chat_login);
}

void allow_background_logins(bool allowed) { background_logins = allowed; }

void community_login_loop() {
  sleep_for(3s);
  community_auto_login();
  for (;;) {
    sleep_for(30'000ms);
    if (!community_login()) community_auto_login();
  }
}

}  // namespace mirn
