#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "accounts/account_store.h"
#include "base/json.h"
#include "net/http.h"

// The shop's requests to the built-in community backend and the certificate-signed login behind them. Any thread;
// a request blocks its caller for the whole exchange, and parallel callers share one certificate login.

namespace mirn {

/// One request with the shop's token: the stored community login, else a certificate login with the active
/// Minecraft account. Transport failures keep the HTTP client's text with `Cause::kTransport`; refused statuses
/// read "shop request failed (HTTP {}): {}" with `Cause::kHttpStatus`. A 401 drops the token that was sent. Without a
/// backend in the deployment it fails at once, logging in nowhere.
Result<Json> service_request_with_login(std::string_view method, std::string_view path,
                                        const std::optional<Json>& body);

/// `service_request_with_login`, and for GET the offline cache of the active account: a good answer is stored, and
/// while the backend cannot be reached the stored answer of the last seven days stands in for it.
Result<Json> service_request(std::string_view method, std::string_view path, const std::optional<Json>& body);

/// The `id` of every item whose `kind` is "cape" and whose `owned` is true, in list order.
Json filter_owned_cape_ids(const Json& items);

/// A backend token for the account, proven with its Minecraft signing key. Kept for 25 minutes per uuid; the lock
/// is held across the three requests, so parallel callers wait for one login.
Result<std::string> certificate_login(const Account& account);

/// Forgets the certificate token when it is still this one, so that the next request logs in anew.
void forget_certificate_token(std::string_view token);

struct LimitedResponse {
  int status = 0;
  std::string body;
};

/// Sends through the API agent. Only a missing response fails; a body that breaks off or runs past `limit` bytes
/// ends where it ended.
Result<LimitedResponse> send_limited(const HttpRequest& request, std::size_t limit);

/// A POST of compact JSON that accepts JSON. The answer is null when it is empty or no JSON; the status is not judged.
struct JsonAnswer {
  int status = 0;
  Json value;
};
Result<JsonAnswer> post_json_accept(std::string_view url, const Json& value);

/// The bytes between the armour lines of a PEM text, or nothing.
std::optional<std::string> pem_body(std::string_view text);

/// Unix milliseconds of an RFC 3339 time such as "2030-01-01T01:00:00.5+01:00", or nothing.
std::optional<std::int64_t> parse_rfc3339_ms(std::string_view text);

}  // namespace mirn
