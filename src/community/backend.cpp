#include "community/backend.h"

#include <functional>
#include <mutex>

#include "accounts/account_store.h"
#include "base/text.h"
#include "community/chat_sync.h"
#include "community/sign_in.h"
#include "config/settings_store.h"
#include "core/deployment.h"
#include "core/files.h"
#include "core/paths.h"
#include "net/http.h"
#include "net/net_state.h"
#include "net/offline_cache.h"
#include "platform/clock.h"
#include "platform/crypto.h"

namespace mirn {
namespace {

constexpr std::size_t kMaxBody = 8 * 1024 * 1024;

struct LoginCache {
  std::mutex lock;
  std::optional<BackendLogin> login;
  // A logout whose file could not be deleted: the file must not bring the login back.
  bool logged_out = false;
};

LoginCache& login_cache() {
  static LoginCache cache;
  return cache;
}

std::string_view without_trailing_slashes(std::string_view text) {
  while (text.ends_with('/')) text.remove_suffix(1);
  return text;
}

/// The setting, trimmed and without trailing '/', when it is an https address; else empty.
std::string configured_backend() {
  std::string setting;
  {
    const auto settings = lock_settings();
    setting = std::string(trim(settings->backend_url));
  }
  if (!setting.starts_with("https://")) return {};
  return std::string(without_trailing_slashes(setting));
}

bool same_uuid(std::string_view a, std::string_view b) {
  return equals_ignore_case(replace_all(a, "-", ""), replace_all(b, "-", ""));
}

std::optional<BackendLogin> read_login_file() {
  const auto sealed = read_file(community_login_path());
  if (!sealed || sealed->empty()) return std::nullopt;
  const auto plain = platform::unprotect_secret(*sealed, data_dir());
  if (!plain) return std::nullopt;
  auto login = from_json_text<BackendLogin>(*plain);
  if (!login || login->token.empty()) return std::nullopt;
  return std::move(*login);
}

Result<void> write_login_file(const BackendLogin& login) {
  const auto plain = to_json_text(to_value(login));
  TRY(create_directories(data_dir()));
  const auto sealed = TRY(platform::protect_secret(plain, data_dir()));
  return write_file(community_login_path(), sealed);
}

Result<void> remove_login_file() { return remove_file_if_present(community_login_path()); }

// The caller holds the cache's lock.
Result<void> store_login(LoginCache& cache, const std::optional<BackendLogin>& login) {
  cache.login = login;
  cache.logged_out = false;
  if (login) return write_login_file(*login);
  auto removed = remove_login_file();
  if (!removed) cache.logged_out = true;
  return removed;
}

Result<Json> read_answer(const HttpHead& head, const std::string& body) {
  if (head.status >= 400) {
    const auto parsed = parse_json(body);
    const auto& message = parsed ? member(*parsed, "error") : member(Json(), "error");
    if (message.is_string() && !message.get_ref<const std::string&>().empty()) {
      return Failure(Error{message.get<std::string>(), Cause::kHttpStatus, head.status});
    }
    return Failure(Error{fmt::format("backend: HTTP {}", head.status), Cause::kHttpStatus, head.status});
  }
  if (body.empty()) return Json();
  // Repeats stay visible, so that a record reader refuses them.
  return parse_json(body, DuplicateKeys::kKeep);
}

}  // namespace

// A 401 that arrives after the player logged in anew speaks of the old token only.
void forget_login_with_token(std::string_view token) {
  auto& cache = login_cache();
  {
    const std::lock_guard guard(cache.lock);
    if (!cache.login) {
      const auto stored = read_login_file();
      if (!stored || stored->token != token) return;
    } else if (cache.login->token != token) {
      return;
    }
    std::ignore = store_login(cache, std::nullopt);
  }
  announce_chat_login_in_background();
}

Result<Json> through_offline_cache(const std::string& key, const std::function<Result<Json>()>& fetch) {
  auto answer = fetch();
  if (answer) {
    set_online(true);
    net_cache_store(key, *answer);
    return answer;
  }
  if (!is_offline_failure(answer.error())) return answer;
  set_online(false);
  if (auto stored = net_cache_load(key)) return std::move(stored->data);
  return answer;
}

std::string builtin_community_url() { return std::string(without_trailing_slashes(deployment_text("backendUrl"))); }

Path community_login_path() { return data_dir() / "backend.dat"; }

std::optional<BackendLogin> community_login() {
  const auto account = active_account();
  auto& cache = login_cache();
  std::optional<BackendLogin> login;
  {
    const std::lock_guard guard(cache.lock);
    if (!cache.login && !cache.logged_out) cache.login = read_login_file();
    login = cache.login;
  }
  if (!login) return std::nullopt;
  if (login->expires > 0 && login->expires < unix_time_ms()) return std::nullopt;
  if (account && !same_uuid(account->uuid, login->uuid)) return std::nullopt;
  return login;
}

Result<void> save_community_login(const std::optional<BackendLogin>& login) {
  auto& cache = login_cache();
  Result<void> stored;
  {
    // The file changes under the lock too, so that a store and a removal reach it in the order they took the lock.
    const std::lock_guard guard(cache.lock);
    stored = store_login(cache, login);
  }
  if (!login) reset_chat_cursors();
  return stored;
}

Result<void> keep_community_login(const BackendLogin& login, std::string_view asked_by) {
  auto& cache = login_cache();
  const std::lock_guard guard(cache.lock);
  const auto account = active_account();
  const bool still_active = asked_by.empty() ? !account : account && same_uuid(account->uuid, asked_by);
  if (!still_active || (!asked_by.empty() && !same_uuid(login.uuid, asked_by))) {
    return fail("the account changed while the login was on its way");
  }
  return store_login(cache, login);
}

bool is_known_backend_url(std::string_view url) {
  const auto wanted = without_trailing_slashes(trim(url));
  if (wanted.empty()) return false;
  const auto builtin = builtin_community_url();
  if (!builtin.empty() && equals_ignore_case(wanted, builtin)) return true;
  const auto configured = configured_backend();
  return !configured.empty() && equals_ignore_case(wanted, configured);
}

std::string community_base_url() {
  if (const auto login = community_login(); login && is_known_backend_url(login->url)) {
    return std::string(without_trailing_slashes(login->url));
  }
  if (auto configured = configured_backend(); !configured.empty()) return configured;
  return builtin_community_url();
}

Result<Json> community_http(std::string_view base, std::string_view method, std::string_view path,
                            const std::optional<Json>& body, const std::optional<std::string>& token,
                            bool clear_on_401) {
  if (base.empty()) return fail("no community backend is set up for this launcher");
  HttpRequest request;
  request.url = fmt::format("{}{}", base, path);
  request.method = method == "GET" ? "GET" : "POST";
  request.headers.push_back({"Accept", "application/json"});
  if (token) request.headers.push_back({"Authorization", fmt::format("Bearer {}", *token)});
  if (request.method == "POST" && body) {
    request.headers.push_back({"Content-Type", "application/json"});
    request.body = to_json_text(*body);
  }

  std::string answer;
  bool cut = false;
  HttpHead head;
  const auto sent = api_agent().stream(request, {
                                                    .on_head = [&](const HttpHead& got) -> Result<void> {
                                                      head = got;
                                                      return {};
                                                    },
                                                    .on_body = [&](std::string_view piece) -> Result<void> {
                                                      const auto room = kMaxBody - answer.size();
                                                      answer.append(piece.substr(0, room));
                                                      if (piece.size() > room) {
                                                        cut = true;
                                                        return fail("body too long");
                                                      }
                                                      return {};
                                                    },
                                                });
  if (!sent && head.status == 0) {
    return Failure(Error{fmt::format("Mirn backend not reachable: {}", sent.error().text), Cause::kTransport});
  }
  // A body that breaks off or runs too long ends where it ended.
  std::ignore = cut;
  if (clear_on_401 && head.status == 401 && token) forget_login_with_token(*token);
  return read_answer(head, answer);
}

Result<Json> community_request(std::string_view method, std::string_view path, const std::optional<Json>& body,
                               bool login_required) {
  const auto base = community_base_url();
  std::optional<std::string> token;
  if (login_required) {
    const auto login = community_login();
    if (!login) return fail("not connected to the Quarlix chat");
    token = login->token;
  }
  return community_http(base, method, path, body, token, login_required);
}

bool is_offline_failure(const Error& error) {
  if (error.cause == Cause::kTransport) return true;
  if (error.cause != Cause::kHttpStatus) return false;
  return (error.code >= 502 && error.code <= 504) || (error.code >= 520 && error.code <= 524);
}

Result<Json> community_get_cached(std::string_view method, std::string_view path, const std::optional<Json>& body,
                                  bool login_required) {
  if (method != "GET") return community_request(method, path, body, login_required);
  const auto login = community_login();
  const auto key = net_cache_key(login ? login->uuid : "", fmt::format("{}{}", community_base_url(), path));
  return through_offline_cache(key, [&] { return community_request("GET", path, body, login_required); });
}

Result<Json> deployment_get_cached(std::string_view path) {
  const auto base = builtin_community_url();
  const auto key = net_cache_key("", fmt::format("{}{}", base, path));
  return through_offline_cache(key,
                               [&] { return community_http(base, "GET", path, std::nullopt, std::nullopt, false); });
}

}  // namespace mirn
