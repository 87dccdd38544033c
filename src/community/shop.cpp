#include "community/shop.h"

#include <mutex>

#include "accounts/minecraft_session.h"
#include "base/encoding.h"
#include "base/text.h"
#include "community/backend.h"
#include "community/sign_in.h"
#include "core/deployment.h"
#include "net/net_state.h"
#include "net/offline_cache.h"
#include "platform/clock.h"
#include "platform/crypto.h"

namespace mirn {
namespace {

constexpr std::size_t kShopBodyLimit = 2 * 1024 * 1024;
constexpr std::size_t kBackendBodyLimit = 1024 * 1024;
constexpr std::size_t kCertificateBodyLimit = 64 * 1024;
constexpr std::size_t kMessageLimit = 180;
constexpr std::int64_t kCertificateLifeMs = 25 * 60 * 1000;
constexpr std::string_view kNoShopLogin = "Connect your Mirn account to use the shop";
constexpr std::string_view kExpired = "Your Mirn login expired - connect again";

struct CertificateCache {
  std::mutex lock;
  std::string uuid;
  std::string token;
  std::int64_t expiry = 0;
};

CertificateCache& certificate_cache() {
  static CertificateCache cache;
  return cache;
}

const char* const kJsonType = "application/json; charset=utf-8";

bool is_success(int status) { return status >= 200 && status <= 299; }

Failure status_failure(std::string text, int status) {
  return Failure(Error{std::move(text), Cause::kHttpStatus, status});
}

std::string string_at_pointer(const Json& value, const char* pointer) {
  const Json::json_pointer at(pointer);
  if (!value.is_object() || !value.contains(at)) return {};
  const auto& found = value.at(at);
  return found.is_string() ? found.get<std::string>() : std::string();
}

/// The answer's non-empty "error" text, for a refusal the backend explained.
std::string error_member(const Json& answer) {
  const auto& error = member(answer, "error");
  return error.is_string() ? error.get<std::string>() : std::string();
}

std::string dashless_lower(std::string_view uuid) { return to_lower_ascii(replace_all(trim(uuid), "-", "")); }

/// The text of a refusal: the backend's own error, else the start of the body.
std::string refusal_message(const std::string& body) {
  if (const auto parsed = parse_json(body)) {
    const auto& error = member(*parsed, "error");
    if (error.is_string() && !trim(error.get_ref<const std::string&>()).empty()) {
      return std::string(trim(error.get_ref<const std::string&>()));
    }
  }
  const auto text = to_valid_utf8(body);
  const auto trimmed = trim(text);
  if (trimmed.empty()) return "no response body";
  if (trimmed.size() > kMessageLimit) return fmt::format("{}...", first_chars(trimmed, kMessageLimit));
  return std::string(trimmed);
}

Result<std::string> shop_token() {
  if (auto login = community_login(); login && !login->token.empty()) return std::move(login->token);
  // A login that the client mod left in a game folder spares the certificate login; its error is of no use here.
  if (auto login = import_client_login(); login && !login->token.empty()) return std::move(login->token);
  const auto account = valid_session();
  if (!account || account->access_token.empty()) return fail("{}", kNoShopLogin);
  return certificate_login(*account);
}

Result<LimitedResponse> fetch_certificates(const Account& account) {
  HttpRequest request{
      .method = "POST",
      .url = fmt::format("{}/player/certificates", deployment_text("minecraftServicesUrl")),
      .headers = {{"Authorization", fmt::format("Bearer {}", account.access_token)}, {"Accept", "application/json"}}};
  return send_limited(request, kCertificateBodyLimit);
}

struct KeyPair {
  std::string private_key;  ///< DER
  std::string public_key;   ///< DER
  std::string key_signature;
  std::int64_t expires = 0;
};

Result<KeyPair> read_certificates(const LimitedResponse& answer) {
  const auto status = answer.status;
  if (status == 401 || status == 403) {
    return status_failure("Your Microsoft login expired - sign in again in Settings", status);
  }
  if (status == 429) return status_failure("Mojang is rate-limiting logins right now. Try again in a minute.", status);
  if (status != 200)
    return status_failure(fmt::format("Quarlix login failed at Mojang certificates (HTTP {})", status), status);
  const auto parsed = parse_json(answer.body);
  if (!parsed) return fail("Quarlix login: unexpected Mojang certificate response");
  const auto private_pem = string_at_pointer(*parsed, "/keyPair/privateKey");
  const auto public_pem = string_at_pointer(*parsed, "/keyPair/publicKey");
  auto key_signature = string_at_pointer(*parsed, "/publicKeySignatureV2");
  const auto expires_at = string_at_pointer(*parsed, "/expiresAt");
  if (private_pem.empty() || public_pem.empty() || key_signature.empty() || expires_at.empty()) {
    return fail("Quarlix login: incomplete Mojang certificate response");
  }
  auto private_key = pem_body(private_pem);
  auto public_key = pem_body(public_pem);
  if (!private_key || !public_key) return fail("Quarlix login: invalid Mojang key format");
  if (!platform::is_rsa_private_key(*private_key)) return fail("Quarlix login: could not read the Mojang private key");
  const auto expires = parse_rfc3339_ms(expires_at);
  if (!expires) return fail("Quarlix login: invalid certificate expiry");
  return KeyPair{std::move(*private_key), std::move(*public_key), std::move(key_signature), *expires};
}

// Keeps the transport cause, so that a login that could not reach its services counts as offline.
auto with_prefix(std::string_view prefix) {
  return [prefix](Error error) {
    error.text = fmt::format("{}{}", prefix, error.text);
    return error;
  };
}

std::optional<std::int64_t> parse_fields(std::string_view text, char separator, std::span<std::int64_t> fields) {
  const auto pieces = split(text, separator);
  if (pieces.size() != fields.size()) return std::nullopt;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto value = parse_integer(pieces[i]);
    if (!value) return std::nullopt;
    fields[i] = *value;
  }
  return 0;
}

// Days from 1970-01-01 in the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const auto era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = year - era * 400;
  const auto day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const auto day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

}  // namespace

Result<LimitedResponse> send_limited(const HttpRequest& request, std::size_t limit) {
  LimitedResponse answer;
  const auto sent = api_agent().stream(request, {
                                                    .on_head = [&](const HttpHead& head) -> Result<void> {
                                                      answer.status = head.status;
                                                      return {};
                                                    },
                                                    .on_body = [&](std::string_view piece) -> Result<void> {
                                                      const auto room = limit - answer.body.size();
                                                      answer.body.append(piece.substr(0, room));
                                                      if (piece.size() > room) return fail("body too long");
                                                      return {};
                                                    },
                                                });
  if (!sent && answer.status == 0) return Failure(Error{sent.error().text, Cause::kTransport});
  return answer;
}

Result<JsonAnswer> post_json_accept(std::string_view url, const Json& value) {
  const HttpRequest request{.method = "POST",
                            .url = std::string(url),
                            .headers = {{"Accept", "application/json"}, {"Content-Type", kJsonType}},
                            .body = to_json_text(value)};
  const auto answer = TRY(send_limited(request, kBackendBodyLimit));
  auto parsed = parse_json(answer.body);
  return JsonAnswer{answer.status, parsed ? std::move(*parsed) : Json()};
}

std::optional<std::string> pem_body(std::string_view text) {
  std::string joined;
  for (auto line : split(text, '\n')) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with("-----")) continue;
    joined += trim(line);
  }
  auto bytes = decode_base64_strictly(joined);
  if (!bytes || bytes->empty()) return std::nullopt;
  return std::move(*bytes);
}

std::optional<std::int64_t> parse_rfc3339_ms(std::string_view text) {
  const auto t = text.find('T');
  if (t == std::string_view::npos) return std::nullopt;
  std::array<std::int64_t, 3> date{};
  if (!parse_fields(text.substr(0, t), '-', date)) return std::nullopt;

  auto time = text.substr(t + 1);
  std::int64_t offset_seconds = 0;
  if (const auto zone = time.find_first_of("Zz+-"); zone != std::string_view::npos) {
    const auto sign = time[zone];
    if (sign == '+' || sign == '-') {
      const auto offset = time.substr(zone + 1);
      std::array<std::int64_t, 2> hours_minutes{};
      const auto colon = offset.find(':');
      if (colon == std::string_view::npos) {
        const auto hours = parse_integer(offset);
        if (!hours) return std::nullopt;
        hours_minutes[0] = *hours;
      } else if (!parse_fields(offset, ':', hours_minutes)) {
        return std::nullopt;
      }
      offset_seconds = (hours_minutes[0] * 3600 + hours_minutes[1] * 60) * (sign == '+' ? 1 : -1);
    } else if (zone + 1 != time.size()) {
      return std::nullopt;
    }
    time = time.substr(0, zone);
  }

  std::int64_t milliseconds = 0;
  if (const auto dot = time.find('.'); dot != std::string_view::npos) {
    auto fraction = std::string(first_chars(time.substr(dot + 1), 3));
    fraction.resize(3, '0');
    const auto value = parse_integer(fraction);
    if (!value || time.size() == dot + 1) return std::nullopt;
    milliseconds = *value;
    time = time.substr(0, dot);
  }
  const auto clock = split(time, ':');
  if (clock.size() != 2 && clock.size() != 3) return std::nullopt;
  std::array<std::int64_t, 3> hms{};
  for (std::size_t i = 0; i < clock.size(); ++i) {
    const auto value = parse_integer(clock[i]);
    if (!value) return std::nullopt;
    hms[i] = *value;
  }
  const auto days = days_from_civil(date[0], date[1], date[2]);
  return ((days * 86400) + (hms[0] * 3600) + (hms[1] * 60) + hms[2] - offset_seconds) * 1000 + milliseconds;
}

Result<std::string> certificate_login(const Account& account) {
  auto& cache = certificate_cache();
  const std::lock_guard guard(cache.lock);
  if (cache.uuid == account.uuid && !cache.token.empty() && unix_time_ms() < cache.expiry) return cache.token;

  const auto uuid = dashless_lower(account.uuid);
  const auto base = builtin_community_url();

  const auto challenge = TRY(post_json_accept(fmt::format("{}/auth/challenge", base), Json{{"name", account.name}})
                                 .map_error(with_prefix("Quarlix login (challenge): ")));
  const auto server_id = string_at_pointer(challenge.value, "/serverId");
  if (!is_success(challenge.status) || server_id.empty()) {
    if (auto error = error_member(challenge.value); !error.empty()) return status_failure(error, challenge.status);
    return status_failure(fmt::format("Quarlix login failed at challenge (HTTP {})", challenge.status),
                          challenge.status);
  }

  const auto certificates =
      TRY(fetch_certificates(account).map_error(with_prefix("Quarlix login (Mojang certificates): ")));
  const auto keys = TRY(read_certificates(certificates));
  const auto signature =
      TRY(platform::sign_rsa_sha256(keys.private_key, fmt::format("quarlix-login\n{}\n{}", server_id, uuid))
              .map_error(with_prefix("Quarlix login (sign): ")));

  const Json verify{{"name", account.name},
                    {"serverId", server_id},
                    {"uuid", uuid},
                    {"publicKey", encode_base64(keys.public_key)},
                    {"expiresAt", keys.expires},
                    {"keySignature", keys.key_signature},
                    {"signature", encode_base64(signature)}};
  const auto answer = TRY(post_json_accept(fmt::format("{}/auth/verify-key", base), verify)
                              .map_error(with_prefix("Quarlix login (verify-key): ")));
  const auto token = string_at_pointer(answer.value, "/token");
  const auto returned_uuid = replace_all(string_at_pointer(answer.value, "/uuid"), "-", "");
  if (is_success(answer.status) && !token.empty() && equals_ignore_case(returned_uuid, uuid)) {
    cache.uuid = account.uuid;
    cache.token = token;
    cache.expiry = unix_time_ms() + kCertificateLifeMs;
    return token;
  }
  if (auto error = error_member(answer.value); !error.empty()) return status_failure(error, answer.status);
  return status_failure(fmt::format("Quarlix login failed at verify-key (HTTP {})", answer.status), answer.status);
}

void forget_certificate_token(std::string_view token) {
  auto& cache = certificate_cache();
  const std::lock_guard guard(cache.lock);
  if (!token.empty() && cache.token == token) {
    cache.token.clear();
    cache.expiry = 0;
  }
}

Result<Json> service_request_with_login(std::string_view method, std::string_view path,
                                        const std::optional<Json>& body) {
  // Before the login, which would refresh the Microsoft session for a request that goes nowhere.
  if (builtin_community_url().empty()) return fail("no community backend is set up for this launcher");
  const auto token = TRY(shop_token());
  HttpRequest request;
  request.method = method == "GET" ? "GET" : method == "PUT" ? "PUT" : "POST";
  request.url = fmt::format("{}{}", builtin_community_url(), path);
  request.headers = {{"Authorization", fmt::format("Bearer {}", token)}, {"Accept", "application/json"}};
  if (request.method != "GET" && body) {
    request.headers.push_back({"Content-Type", kJsonType});
    request.body = to_json_text(*body);
  }
  const auto answer = TRY(send_limited(request, kShopBodyLimit));

  if (answer.status == 401) {
    forget_login_with_token(token);
    // A certificate token that the backend refuses would otherwise stay in use for the rest of its 25 minutes.
    forget_certificate_token(token);
    return status_failure(std::string(kExpired), 401);
  }
  if (is_success(answer.status)) {
    if (answer.body.empty()) return Json();
    return parse_json(answer.body);
  }
  return status_failure(fmt::format("shop request failed (HTTP {}): {}", answer.status, refusal_message(answer.body)),
                        answer.status);
}

Result<Json> service_request(std::string_view method, std::string_view path, const std::optional<Json>& body) {
  if (method != "GET") return service_request_with_login(method, path, body);
  const auto account = active_account();
  const auto key = net_cache_key(account ? account->uuid : "", fmt::format("{}{}", builtin_community_url(), path));
  return through_offline_cache(key, [&] { return service_request_with_login("GET", path, body); });
}

Json filter_owned_cape_ids(const Json& items) {
  auto ids = Json::array();
  for (const auto& item : as_list(items)) {
    if (!item.is_object() || !item.contains("id")) continue;
    const auto& kind = member(item, "kind");
    const auto& owned = member(item, "owned");
    if (kind.is_string() && kind.get_ref<const std::string&>() == "cape" && owned.is_boolean() && owned.get<bool>()) {
      ids.push_back(item.at("id"));
    }
  }
  return ids;
}

}  // namespace mirn
