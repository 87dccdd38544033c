/*
 * Lists the game folders and turns the ids that the page sends back into paths below them. The
 * listings go through `walk`, which pairs each instance folder with a profile's name; its callers
 * filter the entries and append the default folder. `resolve_replay_id` checks the text of an id
 * first and then has `find_game_folder` match it against a fresh listing, so a path is built only
 * for a folder that was just found.
 */
#include "media/media_folders.h"

#include <algorithm>

#include "base/text.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/paths.h"

namespace mirn {
namespace {

constexpr std::string_view kDefaultFolderId = "_minecraft";

struct Owner {
  std::string id;
  std::string name;
};

// Copies the ids and names, so that the settings lock ends with this function, before `walk`
// starts to read the disk.
std::vector<Owner> profile_owners() {
  std::vector<Owner> owners;
  const auto settings = lock_settings();
  owners.reserve(settings->profiles.size());
  for (const auto& profile : settings->profiles) owners.push_back({profile.id, profile.name});
  return owners;
}

std::string label_of(const std::vector<Owner>& owners, std::string_view folder) {
  for (const auto& owner : owners) {
    // The folder name is compared with the sanitized id, not with the raw one. The first profile
    // that matches gives the label.
    if (sanitize_id(owner.id) == folder) return owner.name;
  }
  return std::string(folder);
}

// The one walk over the game folders. `keep` sees each instance entry and decides; the default folder comes last.
template <class Keep>
std::vector<GameFolder> walk(Keep keep) {
  const auto owners = profile_owners();
  std::vector<GameFolder> folders;
  // A folder that cannot be listed counts as empty; the callers still add the default folder.
  if (auto entries = platform::list_directory(instances_dir())) {
    for (auto& entry : *entries) {
      auto name = to_valid_utf8(entry.name);
      // The path moves out of `entry` here, so `keep` must read it from `folder.dir` and not from
      // `entry.path`.
      auto folder = GameFolder{name, label_of(owners, name), std::move(entry.path)};
      if (keep(entry, folder)) folders.push_back(std::move(folder));
    }
  }
  return folders;
}

GameFolder default_folder() { return {std::string(kDefaultFolderId), "Minecraft Launcher", base_dir() / ".minecraft"}; }

}  // namespace

std::vector<GameFolder> game_folders() {
  auto folders =
      walk([](const platform::DirectoryEntry& entry, GameFolder&) { return entry.is_directory() && !entry.is_link; });
  folders.push_back(default_folder());
  return folders;
}

std::vector<GameFolder> game_sub_folders(FixedName sub) {
  auto folders = walk([sub](const platform::DirectoryEntry&, GameFolder& folder) {
    // Changes the entry itself, so the path that is tested is also the one the caller receives.
    folder.dir = folder.dir / sub;
    return is_directory(folder.dir);
  });
  auto fallback = default_folder();
  fallback.dir = fallback.dir / sub;
  if (is_directory(fallback.dir)) folders.push_back(std::move(fallback));
  return folders;
}

std::optional<Path> find_game_folder(std::string_view id) {
  for (auto& folder : game_folders()) {
    if (folder.id == id) return std::move(folder.dir);
  }
  return std::nullopt;
}

Path media_dir(const Path& game_dir, std::string_view kind) {
  if (kind.starts_with('c')) return game_dir / "quarlix" / "clips";
  return game_dir / "mirn" / "replays";
}

Path frames_dir(const Path& game_dir) { return game_dir / "mirn" / "frames"; }

bool valid_media_name(std::string_view text) {
  // With slashes and colons outside the allowed set and ".." refused, a name cannot leave its
  // folder: "run-1.a" passes, "a..b" does not.
  if (text.empty() || text.size() >= 120 || contains(text, "..")) return false;
  if (!std::ranges::all_of(text, [](char c) { return is_ascii_alphanumeric(c) || c == '-' || c == '_' || c == '.'; }))
    return false;
  // Windows keeps device names such as "con" in every folder, whatever the extension.
  return FileName::check(fmt::format("{}.json", text)).has_value();
}

FileName media_file(std::string_view name, FixedName extension) {
  // `valid_media_name` has checked the name with an extension already; this cannot throw for the names that reach it.
  return FileName::check(fmt::format("{}{}", name, extension.text)).value();
}

std::optional<std::pair<std::string_view, std::string_view>> split_media_id(std::string_view id) {
  const auto slash = id.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto game = id.substr(0, slash);
  const auto name = id.substr(slash + 1);
  // A second slash ends up in `name` and fails here, so "a/b/c" gives nothing. The two views point
  // into the caller's text.
  if (!valid_media_name(game) || !valid_media_name(name)) return std::nullopt;
  return std::pair(game, name);
}

Result<MediaLocation> resolve_replay_id(std::string_view id) {
  const auto first = id.find('/');
  // In "abc/r/run1" the slashes are at 3 and 5, so `kind` is the one character at 4 and `name`
  // starts at 6. A third slash would fall into `name` and be refused.
  const auto second = first == std::string_view::npos ? first : id.find('/', first + 1);
  if (second == std::string_view::npos) return fail("bad replay id");
  const auto game = id.substr(0, first);
  const auto kind = id.substr(first + 1, second - first - 1);
  const auto name = id.substr(second + 1);
  if (!valid_media_name(game) || !valid_media_name(name) || (kind != "r" && kind != "c")) return fail("bad replay id");
  const auto dir = find_game_folder(game);
  if (!dir) return fail("replay folder not found");
  // Only the game folder has been found by now; whether the replay's files exist is left to the
  // caller.
  return MediaLocation{media_dir(*dir, kind), std::string(name)};
}

}  // namespace mirn
