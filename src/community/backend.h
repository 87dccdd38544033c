#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/path.h"
#include "base/record.h"

// The one stored login to the community backend and the requests that every backend call passes through. Any
// thread; a request blocks its caller up to the API agent's time-out.

namespace mirn {

/// The launcher's own login to the community backend.
struct BackendLogin {
  std::string token;
  std::string uuid;  ///< The Minecraft player's, with or without dashes.
  std::string name;
  std::int64_t expires = 0;  ///< Unix milliseconds; 0 or less never expires.
  std::string url;           ///< The backend that issued it; empty means the configured one.

  void describe(Fields& fields) {
    fields.name("struct BackendLogin");
    fields.add("token", token);
    fields.add("uuid", uuid);
    fields.add("name", name);
    fields.add("expires", expires);
    fields.add("url", url);
  }

  bool operator==(const BackendLogin&) const = default;
};

/// backend.dat in the data folder.
Path community_login_path();

/// The stored login when it has a token, has not expired and belongs to the active account (or none is active).
/// Never fails, never logs. The file is read again on every call while nothing usable is cached.
std::optional<BackendLogin> community_login();

/// Stores the login, or removes it with none. The process uses the new state even when the file fails.
Result<void> save_community_login(const std::optional<BackendLogin>& login);

/// Stores a login that the account `asked_by` (a uuid; empty when none was active) asked for, only while that is still
/// the active account and the login is its player's. A sign-out changes the account before it removes the login, so
/// a login that arrives after it is dropped: "the account changed while the login was on its way".
Result<void> keep_community_login(const BackendLogin& login, std::string_view asked_by);

/// Removes the stored login after a 401, only while it is still the one with this token: the comparison and the
/// removal are one step, so a login stored meanwhile stays. Then tries a new login, or tells the page of none.
void forget_login_with_token(std::string_view token);

/// Whether a login's `url` names the built-in backend or the configured https one.
bool is_known_backend_url(std::string_view url);

/// The deployment's backend without a trailing '/', whatever the setting says: the shop's, and the source of the
/// launcher's own updates and of the client mod, whose digests come in the same answer and so prove nothing about
/// a server that the player was talked into typing. Empty when there is none.
std::string builtin_community_url();

/// Where request paths are appended, without a trailing '/'. A configured `backendUrl` counts only with https, so
/// that tokens never travel in the clear. Empty when the deployment has no backend and none is configured.
std::string community_base_url();

/// One request to `base` + `path`; "GET" is a GET, anything else a POST. Transport failures have
/// `Cause::kTransport`, statuses from 400 `Cause::kHttpStatus` with the status as `code`, whatever their text.
/// With `clear_on_401`, a 401 removes the stored login when it is still the one whose token was sent.
Result<Json> community_http(std::string_view base, std::string_view method, std::string_view path,
                            const std::optional<Json>& body, const std::optional<std::string>& token,
                            bool clear_on_401);

/// To `community_base_url`, with the stored token when `login_required` ("not connected to the Quarlix chat"
/// without one).
Result<Json> community_request(std::string_view method, std::string_view path, const std::optional<Json>& body,
                               bool login_required);

/// `community_request`, and for GET the offline cache: a good answer is stored, and while the backend cannot be
/// reached the stored answer of the last seven days stands in for it.
Result<Json> community_get_cached(std::string_view method, std::string_view path, const std::optional<Json>& body,
                                  bool login_required);

/// A GET without login to `builtin_community_url`, with the same offline cache.
Result<Json> deployment_get_cached(std::string_view path);

/// `fetch`, through the offline cache under `key`: a good answer is stored, and while the backend cannot be reached
/// the stored answer of the last seven days stands in for it.
Result<Json> through_offline_cache(const std::string& key, const std::function<Result<Json>()>& fetch);

/// A failure of the road to the backend rather than of the answer: transport, or a gateway status.
bool is_offline_failure(const Error& error);

}  // namespace mirn
