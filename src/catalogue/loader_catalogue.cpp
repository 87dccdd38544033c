/*
 * Answers which mod loaders exist for a Minecraft version, and in which build, from JSON
 * catalogues kept in memory for ten minutes. Lookups by loader go through fetch_catalogue to the
 * shared cache, and separate functions that take the JSON as an argument pick the answer from it.
 * list_pack_loaders runs the four lookups on threads of their own and joins them before it builds
 * its list. There a catalogue that cannot be fetched looks the same as one without a match,
 * whereas forge_build_for reports the error.
 */
#include "catalogue/loader_catalogue.h"

#include <map>
#include <thread>

#include "base/guarded.h"
#include "base/text.h"
#include "catalogue/loader_addresses.h"
#include "config/client_mod.h"
#include "core/threads.h"
#include "net/http.h"
#include "platform/clock.h"

namespace mirn {
namespace {

constexpr auto kCatalogueLifetime = std::chrono::seconds(600);

// `stored_at` is taken after the fetch has ended, so a slow download does not shorten the
// document's life.
struct CachedDocument {
  Json value;
  Instant stored_at;
};

// Seven keys at most, so nothing is ever evicted.
Guarded<std::map<std::string, CachedDocument, std::less<>>>& catalogue_cache() {
  static Guarded<std::map<std::string, CachedDocument, std::less<>>> cache;
  return cache;
}

// Returns a copy, so the caller reads the document without holding the lock. One stored 599
// seconds ago is still served; at 600 it is fetched anew, and the old entry stays until the new
// one replaces it.
std::optional<Json> fresh_document(std::string_view key) {
  const auto cache = catalogue_cache().lock();
  const auto entry = cache->find(key);
  if (entry == cache->end()) return std::nullopt;
  // A time stored after now counts as age zero.
  const auto age = std::max(steady_now() - entry->second.stored_at, Instant::duration::zero());
  if (age >= kCatalogueLifetime) return std::nullopt;
  return entry->second.value;
}

// The cache looks at `key` alone, so one key must always go with the same service and path.
Result<Json> fetch_catalogue(std::string_view key, LoaderService service, std::string_view path) {
  return catalogue_fetch(key, [&]() -> Result<Json> { return http_get_json(TRY(loader_service_url(service, path))); });
}

}  // namespace

Result<Json> catalogue_fetch(std::string_view key, const std::function<Result<Json>()>& fetch) {
  if (auto cached = fresh_document(key)) return std::move(*cached);
  // The lock is not held during the fetch, so a slow catalogue does not block the other ones. Two
  // callers who miss the same key at once may both fetch it, and the later result stays. A failure
  // returns here and is not cached, so the next call tries again.
  auto value = TRY(fetch());
  catalogue_cache().lock()->insert_or_assign(std::string(key), CachedDocument{value, steady_now()});
  return value;
}

bool lists_game_version(const Json& versions, std::string_view mc) {
  if (!versions.is_array()) return false;
  return std::ranges::any_of(as_list(versions), [&](const Json& entry) {
    const auto& version = member(entry, "version");
    return version.is_string() && version.get_ref<const std::string&>() == mc;
  });
}

bool fetch_fabric_game_versions(std::string_view mc) {
  const auto versions = fetch_catalogue("fabric", LoaderService::kFabricMeta, "/v2/versions/game");
  // An error becomes false here, so the loader is shown as not available.
  return versions && lists_game_version(*versions, mc);
}

bool fetch_quilt_game_versions(std::string_view mc) {
  const auto versions = fetch_catalogue("quilt", LoaderService::kQuiltMeta, "/v3/versions/game");
  return versions && lists_game_version(*versions, mc);
}

std::optional<std::string> promoted_forge_version(const Json& promotions, std::string_view mc) {
  // Builds before 1.6 are patched into the game's jar and bring no version file to start from.
  if (compare_versions("1.6", mc)) return std::nullopt;
  const auto& promos = member(promotions, "promos");
  if (!promos.is_object()) return std::nullopt;
  // A recommended build that is no text does not fall back to the latest one.
  auto found = promos.find(fmt::format("{}-recommended", mc));
  if (found == promos.end()) found = promos.find(fmt::format("{}-latest", mc));
  if (found == promos.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<std::string> forge_version_for(std::string_view mc) {
  const auto promotions =
      fetch_catalogue("forge", LoaderService::kForgeFiles, "/net/minecraftforge/forge/promotions_slim.json");
  if (!promotions) return std::nullopt;
  return promoted_forge_version(*promotions, mc);
}

std::optional<std::string> forge_build_name(const Json& builds, std::string_view mc, std::string_view version) {
  const auto plain = fmt::format("{}-{}", mc, version);
  const auto suffixed = plain + '-';
  for (const auto& build : as_list(member(builds, mc))) {
    if (!build.is_string()) continue;
    const auto& name = build.get_ref<const std::string&>();
    if (name == plain || name.starts_with(suffixed)) return name;
  }
  return std::nullopt;
}

Result<std::string> forge_build_for(std::string_view mc, std::string_view version) {
  const auto builds =
      TRY(fetch_catalogue("forge-builds", LoaderService::kForgeFiles, "/net/minecraftforge/forge/maven-metadata.json")
              .map_error(prefixed("Forge builds: ")));
  if (auto name = forge_build_name(builds, mc, version)) return std::move(*name);
  return fail("Forge builds: the repository lists no build {} for Minecraft {}", version, mc);
}

// The start that NeoForge versions for `mc` share: "1.21.1" gives "21.1.", "1.21" gives "21.0.",
// "26.1" gives "26.1.0." and "26.1.1" gives "26.1.1.". The final dot matters: without it "21.1"
// would also fit "21.10.3".
std::string neoforge_prefix(std::string_view mc) {
  const auto parts = split(mc, '.');
  if (parts.size() >= 2 && parts[0] == "1") {
    return fmt::format("{}.{}.", parts[1], parts.size() >= 3 ? parts[2] : "0");
  }
  // Year-numbered versions name their first release without a patch number, and its builds carry a 0 there, beside
  // the builds of 26.1.1 and 26.1.2.
  if (parts.size() == 2 && parts[0] != "1") return fmt::format("{}.0.", mc);
  return fmt::format("{}.", mc);
}

std::optional<std::string> newest_neoforge_version(const Json& versions, std::string_view mc) {
  const auto& list = member(versions, "versions");
  if (!list.is_array()) return std::nullopt;
  const auto prefix = neoforge_prefix(mc);
  // Views into `versions`, which outlives them; the chosen one is copied into a string on return.
  std::vector<std::string_view> fitting;
  for (const auto& version : as_list(list)) {
    if (version.is_string() && version.get_ref<const std::string&>().starts_with(prefix)) {
      fitting.push_back(version.get_ref<const std::string&>());
    }
  }
  if (fitting.empty()) return std::nullopt;
  // Goes by the order of the list, not by comparing numbers: the last fitting version without
  // "beta" or "alpha" wins, and if there is none, the last fitting one.
  for (auto version = fitting.rbegin(); version != fitting.rend(); ++version) {
    if (!contains(*version, "beta") && !contains(*version, "alpha")) return std::string(*version);
  }
  return std::string(fitting.back());
}

std::optional<std::string> neoforge_version_for(std::string_view mc) {
  const auto versions =
      fetch_catalogue("neoforge", LoaderService::kNeoForgeMaven, "/api/maven/versions/releases/net/neoforged/neoforge");
  if (!versions) return std::nullopt;
  return newest_neoforge_version(*versions, mc);
}

Json loader_entry_json(std::string_view mc, std::string_view id, std::string_view name, bool available,
                       const std::optional<std::string>& version) {
  // A missing version becomes an empty text, so `available` is what tells whether the loader can
  // be used; Fabric and Quilt are listed without a version even when available.
  return {{"id", id},
          {"name", name},
          {"available", available},
          {"version", version.value_or("")},
          {"quarlix", client_mod_supported(id, mc)}};
}

Result<Json> list_pack_loaders(std::string_view requested) {
  const std::string mc(trim(requested));
  bool fabric = false;
  bool quilt = false;
  std::optional<std::string> forge;
  std::optional<std::string> neoforge;
  {
    // A lookup that throws leaves its answer at "not available".
    std::vector<std::jthread> lookups;
    for (auto lookup : std::initializer_list<std::function<void()>>{
             [&] { fabric = fetch_fabric_game_versions(mc); },
             [&] { quilt = fetch_quilt_game_versions(mc); },
             [&] { forge = forge_version_for(mc); },
             [&] { neoforge = neoforge_version_for(mc); },
         }) {
      auto thread = start_thread(std::move(lookup));
      // The threads started so far are joined on this return too, before the variables they refer
      // to go away.
      if (!thread) return fail("internal error");
      lookups.push_back(std::move(*thread));
    }
  }
  return Json::array({
      loader_entry_json(mc, "vanilla", "Vanilla", true, std::nullopt),
      loader_entry_json(mc, "fabric", "Fabric", fabric, std::nullopt),
      loader_entry_json(mc, "quilt", "Quilt", quilt, std::nullopt),
      loader_entry_json(mc, "forge", "Forge", forge.has_value(), forge),
      loader_entry_json(mc, "neoforge", "NeoForge", neoforge.has_value(), neoforge),
  });
}

std::vector<std::string> modrinth_loaders_for(std::string_view loader) {
  const auto id = normalize_loader(loader);
  if (id == "vanilla") return {};
  // Quilt also accepts mods made for Fabric, so a search covers both, with its own name first.
  if (id == "quilt") return {"quilt", "fabric"};
  return {id};
}

}  // namespace mirn
