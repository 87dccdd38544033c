/*
 * Brings a version's asset index and its objects into the shared assets folder, and lays objects
 * out by name for old index kinds. `install_assets` drives the work: it makes the index document
 * right, turns it into download tasks, drops those whose files are present, and writes a marker
 * once the download succeeds. State between runs lives on disk, where the marker's content and
 * modification time decide whether the object check can be skipped. `materialize_legacy_assets`
 * reads the index and objects from that folder, so it belongs after a successful install.
 */
#include "catalogue/assets.h"

#include <algorithm>

#include "base/text.h"
#include "catalogue/game_services.h"
#include "core/files.h"
#include "core/paths.h"
#include "platform/clock.h"

namespace mirn {

void AssetObject::describe(Fields& fields) {
  fields.name("struct AssetObject");
  // Not required, so an entry without a hash reads as an empty text, for which `object_path` gives
  // nothing, and the entry is skipped later. A hash of the wrong type fails the whole index.
  fields.add("hash", hash);
  fields.add("size", size);
}

void AssetIndex::describe(Fields& fields) {
  fields.name("struct AssetIndex");
  fields.add("objects", objects);
  fields.add("virtual", is_virtual);
  fields.add("map_to_resources", map_to_resources);
}

namespace {

Result<Path> index_path(std::string_view id) {
  // Ids come from the version document, so a refused one returns as an error before a path is
  // built from it.
  TRY(FileName::check(id));
  return (assets_dir() / "indexes").child(fmt::format("{}.json", id));
}

Result<AssetIndex> read_asset_index(const Path& path) {
  const auto text = TRY(read_file(path));
  return from_json_text<AssetIndex>(text);
}

// Real digests are hexadecimal; anything else could name a folder of its own, so it has no file.
std::optional<Path> object_path(std::string_view hash) {
  // Two characters are the least that can name the folder: a hash starting with "ab" lies at
  // objects/ab/ followed by the whole hash. The hexadecimal test must stay ahead of the unchecked
  // dereferences below.
  if (hash.size() < 2 || !std::ranges::all_of(hash, is_hex_digit)) return std::nullopt;
  const auto folder = assets_dir() / "objects" / *FileName::check(hash.substr(0, 2));
  return folder / *FileName::check(hash);
}

// Names of objects become folders below the root, and none may climb out of it.
std::optional<RelativePath> legacy_name(std::string_view name) {
  // Looks for two dots anywhere, so "a..b" is refused along with "../a".
  if (contains(name, "..")) return std::nullopt;
  auto relative = RelativePath::check(name);
  if (!relative || name.starts_with('/') || name.starts_with('\\')) return std::nullopt;
  return *relative;
}

}  // namespace

Result<AssetTasks> asset_download_tasks(const VersionJson& version) {
  if (!version.asset_index) return fail("version {} has no asset index", version.id);
  const auto& reference = *version.asset_index;
  const auto path = TRY(index_path(reference.id));
  // The index must match its digest before it is parsed, since the tasks are built from its
  // content.
  if (!file_is_verified(path, reference.sha1, 0)) TRY(download_file(reference.url, path, reference.sha1));
  const auto index = TRY(read_asset_index(path));
  const auto base = TRY(game_service_url(GameService::kAssets));
  AssetTasks result{{}, reference.id};
  result.tasks.reserve(index.objects.size());
  for (const auto& [name, object] : index.objects) {
    const auto target = object_path(object.hash);
    if (!target) continue;
    result.tasks.push_back({fmt::format("{}/{}/{}", base, object.hash.substr(0, 2), object.hash), *target, object.hash,
                            static_cast<std::int64_t>(object.size)});
  }
  return result;
}

std::vector<DownloadTask> missing_assets(std::vector<DownloadTask> tasks) {
  std::erase_if(tasks, [](const DownloadTask& task) {
    const auto info = platform::file_info(task.path);
    // A size of 0 or less accepts whatever is there. Otherwise a partial file, say 10 bytes where
    // 12 are expected, keeps its task and is fetched again.
    return info && info->is_file() && (task.size <= 0 || info->size == static_cast<std::uint64_t>(task.size));
  });
  return tasks;
}

// The marker sits beside the index document and is named by id alone; the digest inside it tells a
// changed index with the same id apart.
Result<Path> asset_marker_path(std::string_view index_id) {
  TRY(FileName::check(index_id));
  return (assets_dir() / "indexes").child(fmt::format("{}.mirn-ok", index_id));
}

bool marker_is_fresh(const std::optional<std::string>& content, std::string_view sha1,
                     std::optional<std::int64_t> modified_ms, std::int64_t now_ms, std::uint64_t max_age_seconds) {
  // A time in the future counts as stale, which also keeps the difference below from being
  // negative before it becomes unsigned.
  if (!content || trim(*content) != sha1 || !modified_ms || *modified_ms > now_ms) return false;
  const auto age_seconds = static_cast<std::uint64_t>((now_ms - *modified_ms) / 1000);
  // Whole seconds, rounded down: with a limit of 60, an age of 59,999 ms is fresh and 60,000 ms is
  // not. A limit of 0 makes no marker fresh.
  return age_seconds < max_age_seconds;
}

bool asset_marker_fresh(const VersionJson& version, std::uint64_t max_age_seconds) {
  if (!version.asset_index) return false;
  const auto path = asset_marker_path(version.asset_index->id);
  if (!path) return false;
  std::optional<std::string> content;
  // An unreadable marker, or one that is not UTF-8, leaves `content` empty and so counts as stale
  // rather than as an error.
  if (auto text = read_file(*path); text && is_valid_utf8(*text)) content = std::move(*text);
  std::optional<std::int64_t> modified_ms;
  if (const auto info = platform::file_info(*path)) modified_ms = info->modified_ms();
  return marker_is_fresh(content, version.asset_index->sha1, modified_ms, unix_time_ms(), max_age_seconds);
}

void write_asset_marker(const VersionJson& version) {
  if (!version.asset_index) return;
  if (const auto path = asset_marker_path(version.asset_index->id)) {
    std::ignore = replace_file(*path, version.asset_index->sha1, {".tmp", Durability::kCached});
  }
}

Result<std::string> install_assets(const VersionJson& version, std::uint64_t max_age_seconds,
                                   const AssetDownloader& download) {
  // A fresh marker vouches for the objects, and the digest for the index: a warm launch reads neither.
  if (version.asset_index && asset_marker_fresh(version, max_age_seconds)) {
    const auto path = TRY(index_path(version.asset_index->id));
    if (file_is_verified(path, version.asset_index->sha1, 0)) return version.asset_index->id;
  }
  auto assets = TRY(asset_download_tasks(version));
  // Reached with a fresh marker when the index document itself was absent or wrong. The call above
  // has restored it, and the marker still stands for the objects.
  if (asset_marker_fresh(version, max_age_seconds)) return assets.index_id;
  // A failed download returns here, before the marker is written, so the next launch looks for
  // missing objects again.
  TRY(download(missing_assets(std::move(assets.tasks))));
  write_asset_marker(version);
  return assets.index_id;
}

std::optional<Path> materialize_legacy_assets(std::string_view index_id, const Path& game_folder) {
  const auto path = index_path(index_id);
  if (!path) return std::nullopt;
  const auto text = read_file(*path);
  // Modern indexes, which are large, name neither kind; those are not parsed at every launch.
  if (!text || (!contains(*text, "\"virtual\"") && !contains(*text, "\"map_to_resources\""))) return std::nullopt;
  const auto index = from_json_text<AssetIndex>(*text);
  if (!index) return std::nullopt;
  Path root;
  // When both flags are set, the game folder's `resources` wins.
  if (index->map_to_resources) {
    root = game_folder / "resources";
  } else if (index->is_virtual) {
    // The dereference relies on `index_path` having accepted the same id above.
    root = assets_dir() / "virtual" / *FileName::check(index_id);
  } else {
    // The search above sees just the key's name, so an index that sets its flags to false gets
    // this far.
    return std::nullopt;
  }
  for (const auto& [name, object] : index->objects) {
    const auto source = object_path(object.hash);
    const auto relative = legacy_name(name);
    if (!source || !relative) continue;
    const auto target = root / *relative;
    if (is_file(target)) continue;
    // Names may contain folders, such as "sounds/step.ogg", so the parent must exist before the
    // copy.
    std::ignore = create_directories(target.parent());
    std::ignore = copy_file(*source, target);
  }
  // Given even when some copies failed or were skipped, so the folder may be incomplete.
  return root;
}

}  // namespace mirn
