/*
 * Turns a slug, a kind text and a game version into one downloadable Modrinth version, and builds
 * the service's searches and version lists. A lookup first reads a cache shared by the whole
 * process; on a miss it requests the project's versions, `pick_version` chooses one and the choice
 * is remembered. A 404 leads to one search for another slug, whose hit runs through the same
 * lookup. Searches build their facets and address from a corrected copy of the caller's filter.
 * Failures are returned but not cached, so the next call asks again.
 */
#include "mods/modrinth.h"

#include <algorithm>
#include <unordered_map>

#include "base/encoding.h"
#include "base/guarded.h"
#include "base/lists.h"
#include "base/text.h"
#include "catalogue/loader_catalogue.h"
#include "config/client_mod.h"
#include "core/cancel.h"
#include "core/deployment.h"
#include "mods/mod_files.h"
#include "net/http.h"
#include "platform/clock.h"

namespace mirn {
namespace {

constexpr std::string_view kDefaultGameVersion = "1.21.11";
// An entry must be younger than this to count; at exactly 1200 seconds it is asked for again.
// Expired entries are not erased, the next successful lookup overwrites them.
constexpr auto kCacheLife = std::chrono::seconds(1200);

struct CachedVersion {
  MrVersion version;
  Instant stored;
};

Guarded<std::unordered_map<std::string, CachedVersion>>& version_cache() {
  static Guarded<std::unordered_map<std::string, CachedVersion>> cache;
  return cache;
}

// The temporary guard lasts until the end of the statement, so the whole assignment happens under
// the lock.
void remember(const std::string& key, const MrVersion& version) {
  (*version_cache().lock())[key] = {version, steady_now()};
}

// Lower sorts first. Any type other than beta and alpha ranks with a release.
int type_rank(std::string_view type) {
  if (type == "beta") return 1;
  if (type == "alpha") return 2;
  return 0;
}

// The status travels in `code` beside the text, so that `is_not_found` can tell a 404 from other
// failures without reading the message.
Failure status_failure(std::string_view url, int status) {
  return Failure(Error{fmt::format("{}: HTTP {}", url, status), Cause::kHttpStatus, status});
}

bool is_not_found(const Error& error) { return error.cause == Cause::kHttpStatus && error.code == 404; }

Result<std::string> get_text(const std::string& url) {
  TRY(check_cancelled());
  const auto response = TRY(api_agent().send({"GET", url}));
  if (response.status != 200) return status_failure(url, response.status);
  if (!is_valid_utf8(response.body)) return fail("stream did not contain valid UTF-8");
  // A cancel may arrive while the request blocks; this second check stops the caller before it
  // parses and uses the answer.
  TRY(check_cancelled());
  return response.body;
}

std::string compact_list(const std::vector<std::string>& items) {
  Json list = Json::array();
  for (const auto& item : items) list.push_back(item);
  return to_json_text(list);
}

/// "game_versions=...", and for mods "&loaders=..." too.
std::string versions_query(std::string_view mc_version, std::string_view kind, std::string_view loader) {
  auto query = "game_versions=" + url_encode_component(fmt::format("[\"{}\"]", mc_version));
  // An empty kind counts as a mod. Other kinds go without the loader filter, so the loader passed
  // in has no effect for them.
  if (kind.empty() || kind == "mod")
    query += "&loaders=" + url_encode_component(compact_list(modrinth_loaders_for(loader)));
  return query;
}

// Upper case fails here, so callers lower-case first. A ':' fails too, as it separates a facet's
// name from its value: "1.21.11" passes, "a:b" does not.
bool is_facet_word(std::string_view value) {
  return !value.empty() && value.size() <= 40 && std::ranges::all_of(value, [](char c) {
    return (c >= 'a' && c <= 'z') || is_ascii_digit(c) || c == '.' || c == '_' || c == '-';
  });
}

/// The choice of one fitting version, after the request.
Result<MrVersion> pick_version(std::vector<MrVersion> versions, std::string_view slug, std::string_view mc_version) {
  if (versions.empty()) return fail("{} has no version for {}", slug, mc_version);
  // The type outweighs the date: an older release comes before a newer beta. Dates are compared as
  // text, which gives newest first as long as they share one sortable format; equal ones keep the
  // service's order.
  std::ranges::stable_sort(versions, [](const MrVersion& a, const MrVersion& b) {
    const auto rank_a = type_rank(a.version_type);
    const auto rank_b = type_rank(b.version_type);
    if (rank_a != rank_b) return rank_a < rank_b;
    return a.date_published > b.date_published;
  });
  // A version without files gives way to the next in order, even to one of a lower type.
  for (auto& version : versions) {
    if (!version.files.empty()) return std::move(version);
  }
  return fail("{} has no downloadable file", slug);
}

/// The slug that a search by the words of `slug` finds first, when it is another one.
std::optional<std::string> search_other_slug(std::string_view slug, std::string_view kind, std::string_view loader,
                                             std::string_view mc_version) {
  SearchFilter filter;
  // Turns the slug into search words: "fabric-api" becomes "fabric api".
  filter.query = replace_all(slug, "-", " ");
  filter.kind = kind.empty() ? "mod" : std::string(kind);
  filter.limit = 1;
  filter.versions = {std::string(mc_version)};
  if (filter.kind == "mod") filter.loaders = modrinth_loaders_for(loader);
  const auto answer = search_modrinth(filter);
  if (!answer) return std::nullopt;
  const auto found = as_text(answer->value(Json::json_pointer("/hits/0/slug"), Json()));
  // The same slug again would only repeat the lookup that has just failed, so it counts as no
  // find.
  if (found.empty() || found == slug) return std::nullopt;
  return found;
}

Result<MrVersion> resolve(std::string_view slug, std::string_view kind_text, std::string_view mc_version,
                          bool may_search, bool use_cache = true) {
  const auto key = fmt::format("{}|{}|{}", slug, kind_text, mc_version);
  if (use_cache) {
    // The guard ends with this block, before any request, so other threads do not wait on the
    // network and `remember` can take the lock later. Two threads that miss together both ask, and
    // the later answer stays.
    auto cache = version_cache().lock();
    if (const auto found = cache->find(key); found != cache->end() && elapsed_since(found->second.stored) < kCacheLife)
      return found->second.version;
  }
  // "mod@quilt" gives kind "mod" and loader "quilt". Without an '@', `substr(0, npos)` keeps the
  // whole text as the kind and the loader is "fabric".
  const auto at = kind_text.find('@');
  const auto kind = kind_text.substr(0, at);
  const auto loader = at == std::string_view::npos ? std::string_view("fabric") : kind_text.substr(at + 1);
  const auto url = fmt::format("{}/project/{}/version?{}", modrinth_api_base(), percent_encode(slug),
                               versions_query(mc_version, kind, loader));
  auto versions = http_get_mr_versions(url);
  if (!versions) {
    // The project may have been renamed. The found one must fit the same game version and loader, and is not
    // searched for again, so a chain of renames cannot run on.
    if (may_search && is_not_found(versions.error())) {
      if (const auto other = search_other_slug(slug, kind, loader, mc_version)) {
        auto version = TRY(resolve(*other, kind_text, mc_version, false));
        // Kept under the old slug as well, so until it expires a cached lookup of that slug needs
        // neither the failing request nor the search.
        remember(key, version);
        return version;
      }
    }
    auto error = std::move(versions.error());
    // Only the text gains the slug; cause and code stay as they were for callers that test them.
    error.text = fmt::format("{}: {}", slug, error.text);
    return Failure(std::move(error));
  }
  auto version = TRY(pick_version(std::move(*versions), slug, mc_version));
  remember(key, version);
  return version;
}

}  // namespace

// Addresses are built as "{base}/...", so trailing slashes are dropped here to avoid a double one.
std::string modrinth_api_base() {
  auto base = deployment_text("modrinthApiUrl");
  while (base.ends_with('/')) base.pop_back();
  return base;
}

// The pointer leads into `version.files`, so it is valid only while that version lives and its
// list is unchanged.
const MrFile* primary_file(const MrVersion& version) {
  for (const auto& file : version.files) {
    if (file.primary) return &file;
  }
  return version.files.empty() ? nullptr : &version.files.front();
}

Result<MrVersion> resolve_mod_version(std::string_view slug, std::string_view kind_text, std::string_view mc_version) {
  // The default is filled in before the cache key is made, so an empty game version and "1.21.11"
  // share one entry.
  return resolve(slug, kind_text, mc_version.empty() ? kDefaultGameVersion : mc_version, true);
}

Result<MrVersion> refresh_mod_version(std::string_view slug, std::string_view kind_text, std::string_view mc_version) {
  return resolve(slug, kind_text, mc_version.empty() ? kDefaultGameVersion : mc_version, true, false);
}

Result<MrVersion> fetch_mr_version(std::string_view version_id) {
  const auto url = fmt::format("{}/version/{}", modrinth_api_base(), percent_encode(version_id));
  return from_json_text<MrVersion>(TRY(get_text(url)));
}

Result<std::vector<MrVersion>> http_get_mr_versions(const std::string& url) {
  return from_json_text<std::vector<MrVersion>>(TRY(get_text(url)));
}

std::vector<std::string> facet_group(std::string_view prefix, const std::vector<std::string>& values) {
  std::vector<std::string> group;
  for (const auto& value : values) {
    const auto word = to_lower(trim(value));
    if (is_facet_word(word)) group.push_back(fmt::format("{}{}", prefix, word));
  }
  return group;
}

// Modrinth needs a match in every group, and within a group any one value will do. A Fabric mod
// search with category "magic" gives
// [["project_type:mod"],["versions:1.21.11"],["categories:fabric"],["categories:magic"]].
std::string search_facets(const SearchFilter& filter) {
  const auto& kind = filter.kind;
  std::vector<std::vector<std::string>> groups;
  groups.push_back({fmt::format("project_type:{}", kind)});
  auto versions = facet_group("versions:", filter.versions);
  if (versions.empty()) versions = {fmt::format("versions:{}", kDefaultGameVersion)};
  groups.push_back(std::move(versions));
  auto loaders = facet_group("categories:", filter.loaders);
  // A resource pack gets no loader group even when loaders are given, and a shader gets one only
  // when they are. Mods and modpacks fall back to Fabric.
  if (!loaders.empty() && kind != "resourcepack") {
    groups.push_back(std::move(loaders));
  } else if (loaders.empty() && (kind == "mod" || kind == "modpack")) {
    groups.push_back({"categories:fabric"});
  }
  // One group per category, so a result must have all of them, whereas the loaders above are
  // alternatives.
  for (auto& category : facet_group("categories:", filter.categories)) groups.push_back({std::move(category)});
  Json facets = Json::array();
  for (const auto& group : groups) facets.push_back(group);
  return to_json_text(facets);
}

std::string search_url(const SearchFilter& given) {
  auto filter = given;
  // An out-of-range limit becomes the default and not the nearest bound: 0 and 51 both give 20.
  if (filter.limit < 1 || filter.limit > 50) filter.limit = 20;
  filter.offset = std::max<std::int64_t>(filter.offset, 0);
  // Kind and sort must be one of these words before the address is built: `search_facets` uses the
  // kind as given, and the sort enters the address without encoding.
  if (!is_one_of(filter.kind, {"mod", "shader", "modpack", "resourcepack"})) filter.kind = "mod";
  if (!is_one_of(filter.sort, {"relevance", "downloads", "follows", "updated", "newest"})) filter.sort = "relevance";
  return fmt::format("{}/search?query={}&facets={}&index={}&offset={}&limit={}", modrinth_api_base(),
                     url_encode_component(filter.query), url_encode_component(search_facets(filter)), filter.sort,
                     filter.offset, filter.limit);
}

Result<Json> search_modrinth(const SearchFilter& filter) { return http_get_json(search_url(filter)); }

// The counterpart of the split at '@' in `resolve`, where a text without '@' means Fabric.
std::string mod_kind_text(std::string_view loader) {
  const auto normalized = normalize_loader(loader);
  return normalized == "fabric" ? "mod" : "mod@" + normalized;
}

// Asks the service each time, past the version cache, and keeps its order. Versions without a file
// get no row.
Result<Json> list_project_versions(std::string_view profile_id, std::string_view slug) {
  const auto profile = TRY(find_profile(profile_id));
  const auto kind_text = mod_kind_text(profile.loader);
  const auto at = kind_text.find('@');
  const auto loader = at == std::string::npos ? std::string("fabric") : kind_text.substr(at + 1);
  const auto url = fmt::format("{}/project/{}/version?{}", modrinth_api_base(), percent_encode(slug),
                               versions_query(profile.mc_version, "mod", loader));
  const auto versions = TRY(http_get_mr_versions(url));
  Json rows = Json::array();
  for (const auto& version : versions) {
    const auto* file = primary_file(version);
    if (!file) continue;
    // A release is "recommended" when its primary file has a SHA-1 and stays "caution" without
    // one; any other type is "experimental" whatever its hashes.
    std::string_view safety = "caution";
    if (version.version_type != "release") {
      safety = "experimental";
    } else if (file->hashes.contains("sha1")) {
      safety = "recommended";
    }
    rows.push_back({{"id", version.id},
                    {"name", version.version_number},
                    {"type", version.version_type},
                    {"published", version.date_published},
                    {"gameVersions", version.game_versions},
                    {"loaders", version.loaders},
                    {"safety", safety}});
  }
  return rows;
}

}  // namespace mirn
