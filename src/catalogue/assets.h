#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue/version_json.h"
#include "net/download.h"

// The shared assets folder: index documents, objects named by their digests, a marker per index that says all its
// objects arrived lately, and the copies that the two old index kinds need. Runs on the caller's thread, no locks.

namespace mirn {

struct AssetObject {
  std::string hash;  ///< SHA-1 of the content, also its name on disk.
  std::uint64_t size = 0;

  void describe(Fields& fields);
};

struct AssetIndex {
  std::unordered_map<std::string, AssetObject> objects;
  bool is_virtual = false;        ///< Objects are also laid out by name under assets/virtual/{id}.
  bool map_to_resources = false;  ///< Objects are also laid out by name in the game folder's `resources`.

  void describe(Fields& fields);
};

struct AssetTasks {
  std::vector<DownloadTask> tasks;  ///< One per name: names that share an object give the same task.
  std::string index_id;
};

/// Makes sure the version's index document is there and right, and lists its objects, each checked against its
/// digest as it arrives. Fails with "version {} has no asset index", the download's or file's text, or the JSON
/// reader's.
Result<AssetTasks> asset_download_tasks(const VersionJson& version);

/// The tasks whose file is not there with its size (any size for 0): objects already present are not hashed.
std::vector<DownloadTask> missing_assets(std::vector<DownloadTask> tasks);

Result<Path> asset_marker_path(std::string_view index_id);

/// Whether the marker of the version's index holds its digest and is younger than `max_age_seconds`.
bool asset_marker_fresh(const VersionJson& version, std::uint64_t max_age_seconds);
/// The rule of `asset_marker_fresh` on what it read; `modified_ms` null when the time could not be read.
bool marker_is_fresh(const std::optional<std::string>& content, std::string_view sha1,
                     std::optional<std::int64_t> modified_ms, std::int64_t now_ms, std::uint64_t max_age_seconds);

/// Remembers that all objects of the version's index arrived. A failure only costs a check next time.
void write_asset_marker(const VersionJson& version);

using AssetDownloader = std::function<Result<void>(std::vector<DownloadTask>)>;

/// The launch's order: the tasks, then, unless the marker is fresh, the missing objects through `download` and a new
/// marker. Gives the index id.
Result<std::string> install_assets(const VersionJson& version, std::uint64_t max_age_seconds,
                                   const AssetDownloader& download);

/// For an index of an old kind, copies its objects by name into the folder that the game must get as its legacy
/// assets folder, and gives that folder; nothing for a modern index or one that cannot be read. Files already there
/// stay, and names that would leave the folder are skipped. Failed copies are skipped too.
std::optional<Path> materialize_legacy_assets(std::string_view index_id, const Path& game_folder);

}  // namespace mirn
