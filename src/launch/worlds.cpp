/*
 * Lists a profile's worlds and opens their folders. The functions that take a profile id go
 * through `saves_folder`, so an unknown id fails before the disk is touched. `list_worlds_in`
 * needs only a path: it makes a row for each entry with a level.dat, measures its folder and sorts
 * the rows at the end.
 */
#include "launch/worlds.h"

#include <algorithm>
#include <vector>

#include "base/encoding.h"
#include "base/names.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/paths.h"
#include "platform/shell.h"

namespace mirn {
namespace {

constexpr int kDeepestFolder = 5;
// A bigger icon is no icon the game wrote, and would bloat the reply.
constexpr std::size_t kIconLimit = 512 * 1024;

std::string icon_of(const Path& world) {
  const auto bytes = read_file(world / "icon.png");
  // An icon of exactly 512 KiB is left out too.
  if (!bytes || bytes->size() >= kIconLimit) return {};
  return "data:image/png;base64," + encode_base64(*bytes);
}

std::uint64_t played_of(const Path& level) {
  const auto info = platform::file_info(level);
  // A negative time becomes 0 and sorts last; cast as it is, it would turn into a huge number and
  // sort first.
  if (!info || info->modified_ms() < 0) return 0;
  return static_cast<std::uint64_t>(info->modified_ms());
}

}  // namespace

Result<Path> saves_folder(const std::string& profile_id) {
  {
    // The settings stay locked for the lookup only, and the found pointer is not kept.
    const auto settings = lock_settings();
    if (find_profile(*settings, profile_id) == nullptr) return fail("unknown profile");
  }
  return instance_dir(profile_id) / "saves";
}

std::uint64_t folder_size(const Path& folder, int depth) {
  const auto entries = platform::list_directory(folder);
  if (!entries) return 0;
  std::uint64_t total = 0;
  for (const auto& entry : *entries) {
    // The first call has depth 0, so folders met at depths 0 to 5 are entered. Files at depth 6
    // still count, but its sub-folders add nothing.
    const bool descend = depth <= kDeepestFolder && entry.is_directory() && !entry.is_link;
    // Windows lists folders with no size; Linux gives them a block or more, which is not the world's.
    if (descend) {
      total += folder_size(entry.path, depth + 1);
    } else if (!entry.is_directory()) {
      total += entry.size;
    }
  }
  return total;
}

Json list_worlds_in(const Path& saves) {
  // Keeps the time beside the JSON, so the sort compares plain integers.
  struct Row {
    std::uint64_t played;
    Json value;
  };
  std::vector<Row> rows;
  const auto entries = platform::list_directory(saves);
  for (const auto& entry : entries.value_or(std::vector<platform::DirectoryEntry>{})) {
    const auto level = entry.path / "level.dat";
    if (!is_file(level)) continue;
    const auto played = played_of(level);
    rows.push_back({played, Json{{"folder", entry.name},
                                 {"name", entry.name},
                                 {"played", played},
                                 {"icon", icon_of(entry.path)},
                                 {"bytes", folder_size(entry.path)}}});
  }
  // Stable, so worlds with the same time keep the order of the directory listing.
  std::ranges::stable_sort(rows, std::greater<>(), &Row::played);
  Json worlds = Json::array();
  for (auto& row : rows) worlds.push_back(std::move(row.value));
  return worlds;
}

Result<Json> list_worlds(const std::string& profile_id) { return list_worlds_in(TRY(saves_folder(profile_id))); }

Result<void> open_world_folder(const std::string& profile_id, const std::string& world) {
  const auto saves = TRY(saves_folder(profile_id));
  // Lets a profile that has no saves folder yet open an empty one.
  std::ignore = create_directories(saves);
  if (world.empty()) return platform::open_in_explorer(saves);
  const auto name = FileName::check(world);
  // Broader than a check for a parent folder: "a..b" is refused as well. A colon could name a
  // drive or a file stream on Windows.
  if (!name || world.find("..") != std::string::npos || world.find(':') != std::string::npos)
    return fail("bad world name");
  // A world deleted meanwhile still opens, and Explorer says so.
  return platform::open_in_explorer(saves / *name);
}

}  // namespace mirn
