/*
 * Finds the server that a game joins in a line of its output and keeps a list of recent servers,
 * newest first, in the settings. `joined_server` turns the line into a normalised host, and
 * `record_recent_server` names it, puts it at the front, saves the settings and tells the page.
 */
#include "launch/recent_servers.h"

#include <re2/re2.h>

#include "base/text.h"
#include "config/builtin.h"
#include "config/settings_store.h"
#include "core/ui_events.h"
#include "platform/clock.h"

namespace mirn {
namespace {

constexpr std::size_t kMaxHostLength = 255;

// Compiled once, on first use, and shared by later calls. The space after the comma is optional.
const re2::RE2& connecting_to_pattern() {
  static const re2::RE2 pattern(R"(Connecting to ([A-Za-z0-9._-]+), ?(\d{1,5}))");
  return pattern;
}

std::string_view host_part(std::string_view host) { return host.substr(0, host.find(':')); }

// The host itself, or a name below the domain of the partner's host: play.quarlix.net also covers eu.quarlix.net.
bool in_domain_of(std::string_view host, std::string_view partner_host) {
  if (partner_host.empty()) return false;
  if (equals_ignore_case(host, partner_host)) return true;
  const auto dot = partner_host.find('.');
  if (dot == std::string_view::npos || dot + 1 == partner_host.size()) return false;
  // Keeps the leading dot, so only whole labels match: for play.quarlix.net this is
  // ".quarlix.net", which fits eu.quarlix.net but not myquarlix.net. The bare quarlix.net is
  // shorter than that and does not match either.
  const auto domain = partner_host.substr(dot);
  return host.size() > domain.size() && equals_ignore_case(host.substr(host.size() - domain.size()), domain);
}

// An unknown id gives an empty host, which `in_domain_of` matches with nothing.
std::string builtin_host(std::string_view id) {
  for (const auto& partner : builtin_partners()) {
    if (partner.id == id) return partner.host;
  }
  return {};
}

}  // namespace

std::optional<std::string> joined_server(std::string_view line) {
  // A plain search first, so that the pattern runs only on the few lines that can match.
  if (!contains(line, "Connecting to ")) return std::nullopt;
  std::string host;
  std::string port;
  if (!re2::RE2::PartialMatch(line, connecting_to_pattern(), &host, &port)) return std::nullopt;
  while (host.ends_with('.')) host.pop_back();
  if (host.empty() || host.size() > kMaxHostLength) return std::nullopt;
  host = to_lower_ascii(host);
  // The default port is left out, so one server has one spelling: "Play.Example.net., 25565"
  // becomes "play.example.net", and with port 25566 "play.example.net:25566".
  if (port != "25565") host = fmt::format("{}:{}", host, port);
  return host;
}

std::string recent_server_name(std::string_view host, const Config& settings) {
  const auto part = host_part(host);
  if (in_domain_of(part, builtin_host("quarlix"))) return "Quarlix";
  if (in_domain_of(part, builtin_host("tesmoor"))) return "Tesmoor";
  const auto partners = settings.partners.empty() ? builtin_partners() : settings.partners;
  for (const auto& partner : partners) {
    // Compared without and with the port, so a partner's host may be stored either way.
    if (!partner.host.empty() && (equals_ignore_case(partner.host, part) || equals_ignore_case(partner.host, host)))
      return partner.name;
  }
  return std::string(host);
}

std::vector<Json> with_recent_server(Json entry, const std::vector<Json>& servers) {
  // Read before the entry is moved into the list.
  const auto host = text_at(entry, "host");
  std::vector<Json> list{std::move(entry)};
  for (const auto& server : servers) {
    if (list.size() >= kMaxRecentServers) break;
    const auto& other = member(server, "host");
    // Drops the older entry of the same host, so B joined again turns A, B, C into B, A, C.
    // Entries without a text host are kept.
    if (other.is_string() && equals_ignore_case(other.get_ref<const std::string&>(), host)) continue;
    list.push_back(server);
  }
  return list;
}

void record_recent_server(const std::string& host, const std::string& profile) {
  Json list;
  {
    auto settings = lock_settings();
    Json entry = Json::object();
    entry["host"] = host;
    entry["name"] = recent_server_name(host, *settings);
    entry["profile"] = profile;
    entry["lastPlayed"] = unix_time_ms();
    settings->recent_servers = with_recent_server(std::move(entry), settings->recent_servers);
    // A failed save stays in memory for the next one, and the page hears nothing.
    if (!save_config(*settings)) return;
    list = Json(settings->recent_servers);
  }
  // Sent after the settings lock is released, from the copy made under it.
  emit_page_event("recentServers", list);
}

}  // namespace mirn
