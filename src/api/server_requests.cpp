#include <array>

#include "api/request.h"
#include "base/guarded.h"
#include "community/remote_config.h"
#include "community/server_ping.h"
#include "config/builtin.h"
#include "config/config_json.h"
#include "config/settings_store.h"
#include "core/deployment.h"
#include "core/threads.h"
#include "platform/clock.h"

namespace mirn {
namespace {

struct PopularServer {
  std::string_view id;
  std::string_view name;
  std::string_view text;
};

constexpr std::array kPopularServers{
    PopularServer{"hypixel", "Hypixel", "Minigames, Bed Wars, SkyBlock"},
    PopularServer{"donutsmp", "DonutSMP", "Survival SMP, PvP, economy"},
    PopularServer{"minemen", "Minemen Club", "1v1 practice PvP (EU)"},
    PopularServer{"pvplegacy", "PvP Legacy", "Duels, Crystal FFA"},
    PopularServer{"mccisland", "MCC Island", "MCC minigames, parkour"},
    PopularServer{"cubecraft", "CubeCraft", "Minigames, EggWars, SkyWars"},
    PopularServer{"gommehd", "GommeHD", "Bed Wars, SkyWars (DE)"},
    PopularServer{"wynncraft", "Wynncraft", "MMORPG"},
    PopularServer{"complex", "Complex Gaming", "SMP, Skyblock, Pixelmon"},
    PopularServer{"minehut", "Minehut", "Thousands of player servers"},
};

constexpr std::int64_t kPopularServersKeptMs = 60000;

struct PopularServersCache {
  std::int64_t time = 0;
  std::optional<Json> reply;
};

Guarded<PopularServersCache>& popular_servers_cache() {
  static Guarded<PopularServersCache> cache;
  return cache;
}

/// Every ping at once, so that the reply waits for the slowest server rather than for the sum of them.
void ping_each(std::size_t count, const std::function<Json(std::size_t)>& ping, Json& into) {
  std::vector<Json> results(count);
  std::ignore = run_parallel(count, count, [&](std::size_t index) -> Result<void> {
    results[index] = ping(index);
    return {};
  });
  for (auto& result : results) into.push_back(std::move(result));
}

std::vector<Partner> chosen_partners() {
  auto partners = lock_settings()->partners;
  if (partners.empty()) {
    if (auto remote = remote_config()) partners = std::move(remote->partners);
  }
  const auto builtin = builtin_partners();
  if (partners.empty()) partners = builtin;
  if (std::ranges::none_of(partners, [](const Partner& partner) { return partner.id == "fennlow"; })) {
    partners.push_back(builtin[2]);
  }
  return partners;
}

Json ping_partner(const Partner& partner) {
  auto value = partner_to_value(partner);
  value["status"] = server_status_json(partner.backend.empty() ? ping_server(partner.host)
                                                               : brand_server_status(partner.backend, partner.host));
  return value;
}

std::string popular_server_address(std::string_view id) {
  return as_text(member(deployment_value("popularServers"), id));
}

Json ping_popular_server(const PopularServer& server) {
  const auto host = popular_server_address(server.id);
  return {{"id", server.id},
          {"name", server.name},
          {"host", host},
          {"text", server.text},
          {"status", server_status_json(ping_server(host))}};
}

Json partner_list() {
  const auto partners = chosen_partners();
  auto reply = Json::array();
  ping_each(
      partners.size(), [&](std::size_t index) { return ping_partner(partners[index]); }, reply);
  return reply;
}

Json popular_servers(bool refresh) {
  if (!refresh) {
    const auto cache = popular_servers_cache().lock();
    if (cache->reply && unix_time_ms() - cache->time < kPopularServersKeptMs) return *cache->reply;
  }
  auto reply = Json::array();
  ping_each(
      kPopularServers.size(), [](std::size_t index) { return ping_popular_server(kPopularServers[index]); }, reply);
  *popular_servers_cache().lock() = {unix_time_ms(), reply};
  return reply;
}

Json server_status(const std::string& address) {
  return server_status_json(ping_server(address.empty() ? deployment_text("communityServer") : address));
}

Json brand_status(const std::string& brand) {
  if (brand == "tesmoor") return server_status_json(brand_server_status("tesmoor", deployment_text("tesmoorServer")));
  return server_status_json(brand_server_status("quarlix", deployment_text("communityServer")));
}

}  // namespace

RequestTable server_requests() {
  return {
      {"serverStatus", server_status},
      {"brandStatus", brand_status},
      {"partners", partner_list},
      {"popularServers", popular_servers},
  };
}

}  // namespace mirn
