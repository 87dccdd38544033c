/*
 * Finds IPv4 addresses for the host of a URL by asking DNS-over-HTTPS resolvers, as a second way
 * when the system lookup has failed. `dns_fallback` takes the URL apart, turns away hosts that
 * need no lookup, then tries the cache and after it the resolvers in their listed order. Answers
 * with at least one address go into a process-wide cache under the lower-case host name. The
 * cache's mutex is held for a lookup or a store but not during a query, so a slow resolver does
 * not block threads asking for other hosts.
 */
#include "net/dns_fallback.h"

#include <curl/curl.h>

#include <mutex>
#include <unordered_map>

#include "base/text.h"
#include "core/log.h"
#include "net/http.h"
#include "platform/clock.h"

namespace mirn {
namespace {

constexpr std::size_t kHandedOn = 8;
// Age is measured from `steady_now` at the time of storing; reading an entry does not extend it.
constexpr auto kKeptFor = std::chrono::seconds(600);

struct Resolver {
  const char* address;
};

// Reached by address, so that asking them needs no name lookup.
constexpr Resolver kResolvers[] = {
    {"https://1.1.1.1/dns-query?name={}&type=A"},
    {"https://8.8.8.8/resolve?name={}&type=A"},
};

struct Remembered {
  std::vector<std::string> addresses;
  Instant stored;
};

struct FallbackCache {
  std::mutex lock;
  std::unordered_map<std::string, Remembered> entries;
};

FallbackCache& fallback_cache() {
  static FallbackCache cache;
  return cache;
}

struct UrlParts {
  std::string scheme;
  std::string host;
  std::string port;
};

// Nothing when curl cannot parse the URL or it has no host. `CURLU_NON_SUPPORT_SCHEME` lets
// schemes through that curl itself cannot transfer.
std::optional<UrlParts> url_parts(std::string_view url) {
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
  if (!parsed ||
      curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  // A part that the URL lacks comes back as an empty string. With flags of 0, curl reports a port
  // only if the URL spells one out, which is why `dns_fallback` fills in the default. The text
  // belongs to curl and is freed here after copying.
  const auto part = [&](CURLUPart which) {
    char* text = nullptr;
    std::string value;
    if (curl_url_get(parsed.get(), which, &text, 0) == CURLUE_OK && text != nullptr) value = text;
    curl_free(text);
    return value;
  };
  UrlParts parts{part(CURLUPART_SCHEME), part(CURLUPART_HOST), part(CURLUPART_PORT)};
  if (parts.host.empty()) return std::nullopt;
  return parts;
}

bool is_ipv4(std::string_view text) {
  const auto pieces = split(text, '.');
  if (pieces.size() != 4) return false;
  for (const auto piece : pieces) {
    // At most three digits keep `value` at 999 or below, so the sum cannot overflow before the
    // test against 255.
    if (piece.empty() || piece.size() > 3) return false;
    int value = 0;
    for (const char c : piece) {
      if (!is_ascii_digit(c)) return false;
      value = value * 10 + (c - '0');
    }
    if (value > 255) return false;
  }
  return true;
}

bool is_ipv6(std::string_view text) {
  if (text.size() < 2 || text.size() > 45 || !contains(text, ":")) return false;
  // The search moves on by one character, so overlapping pairs count separately.
  const auto double_colons = [&] {
    std::size_t count = 0;
    for (auto at = text.find("::"); at != std::string_view::npos; at = text.find("::", at + 1)) count++;
    return count;
  }();
  if (contains(text, ":::") || double_colons > 1) return false;
  auto groups = split(text, ':');
  std::size_t needed = 8;
  if (!groups.empty() && contains(groups.back(), ".")) {
    if (!is_ipv4(groups.back())) return false;
    groups.pop_back();
    needed = 6;
  }
  std::size_t filled = 0;
  for (const auto group : groups) {
    if (group.size() > 4) return false;
    for (const char c : group) {
      if (!is_hex_digit(c)) return false;
    }
    if (!group.empty()) filled++;
  }
  // A "::" must stand for at least one group, hence fewer than `needed`. Without it each group
  // must be filled: "1:2:3" has three of eight and fails.
  return double_colons == 1 ? filled < needed : filled == needed && groups.size() == needed;
}

std::string encode_query_component(std::string_view text) {
  std::string encoded;
  for (const char c : text) {
    if (is_ascii_alphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += c;
    } else if (c == ' ') {
      encoded += '+';
    } else {
      // The cast keeps bytes above 127 from being formatted as negative numbers: byte 0xC3 becomes
      // "%C3".
      encoded += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
  }
  return encoded;
}

// Gives a copy, so the caller may shorten the list without touching the cache. An expired entry
// counts as missing and is overwritten by the next `remember`.
std::optional<std::vector<std::string>> remembered(const std::string& key) {
  auto& cache = fallback_cache();
  const std::scoped_lock held(cache.lock);
  const auto found = cache.entries.find(key);
  // Whole seconds, so that an entry of 599.9 s still serves.
  if (found == cache.entries.end() ||
      std::chrono::duration_cast<std::chrono::seconds>(elapsed_since(found->second.stored)) >= kKeptFor) {
    return std::nullopt;
  }
  return found->second.addresses;
}

void remember(const std::string& key, const std::vector<std::string>& addresses) {
  auto& cache = fallback_cache();
  const std::scoped_lock held(cache.lock);
  cache.entries[key] = {addresses, steady_now()};
}

std::vector<std::string> ask_resolvers(const std::string& name) {
  // A fresh agent per run, on the plain system resolver, so that a query never falls back itself.
  const HttpAgent agent({6, false, ""});
  for (const auto& resolver : kResolvers) {
    const HttpRequest request{"GET",
                              fmt::format(fmt::runtime(resolver.address), encode_query_component(name)),
                              {{"Accept", "application/dns-json"}}};
    const auto response = agent.send(request);
    // A failed, refused or unreadable reply moves on to the next resolver, as does one without
    // addresses.
    if (!response || response->status != 200 || !is_valid_utf8(response->body)) continue;
    const auto answer = parse_json(response->body);
    if (!answer) continue;
    auto addresses = doh_answer_addresses(*answer);
    if (!addresses.empty()) return addresses;
  }
  return {};
}

}  // namespace

bool is_ip_address(std::string_view text) { return is_ipv4(text) || is_ipv6(text); }

std::vector<std::string> doh_answer_addresses(const Json& answer) {
  std::vector<std::string> addresses;
  for (const auto& record : list_at(answer, "Answer")) {
    const auto& type = member(record, "type");
    const auto& data = member(record, "data");
    // Type 1 is an A record. A CNAME record (type 5) in the same answer carries a name in `data`
    // and is skipped.
    if (!type.is_number_integer() || type.get<std::int64_t>() != 1 || !data.is_string()) continue;
    if (is_ip_address(data.get_ref<const std::string&>())) addresses.push_back(data.get<std::string>());
  }
  return addresses;
}

std::optional<ResolvedHost> dns_fallback(std::string_view url) {
  const auto parts = url_parts(url);
  if (!parts) return std::nullopt;
  const std::string_view host = parts->host;
  const auto bare = without_suffix(without_prefix(host, "["), "]");
  if (is_ip_address(bare) || equals_ignore_case(host, "localhost")) return std::nullopt;

  const int port = !parts->port.empty() ? std::stoi(parts->port) : equals_ignore_case(parts->scheme, "http") ? 80 : 443;
  // Host names ignore case, so "Example.com" and "example.com" share one entry; the result still
  // carries the URL's spelling.
  const auto key = to_lower_ascii(host);
  auto addresses = remembered(key);
  if (!addresses) {
    addresses = ask_resolvers(key);
    // An empty result is not remembered, so the next request for this host asks again.
    if (addresses->empty()) return std::nullopt;
    remember(key, *addresses);
  }
  log_line("dns: {} not found by the system resolver - using DNS over HTTPS ({} addresses)", host, addresses->size());
  if (addresses->size() > kHandedOn) addresses->resize(kHandedOn);
  return ResolvedHost{std::string(host), port, std::move(*addresses)};
}

}  // namespace mirn
