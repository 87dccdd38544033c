#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/path.h"
#include "config/config.h"

// What the launcher keeps about mods and packs in an instance folder, and the fixed tables of wanted mods. Readers
// degrade to an empty record and writers drop their own failures: nothing here reports an error. Any thread.

namespace mirn {

/// Slug to the bare jar name that the launcher put into `mods`; "quarlix-client" names the community's client mod.
using ManagedMods = std::map<std::string, std::string>;
/// Slug to the bare name of a resource or shader pack in its folder.
using ProjectFiles = std::map<std::string, std::string>;

/// Where a long operation's messages go; each is one finished text.
using MessageSink = std::function<void(std::string_view)>;
using ProgressSink = std::function<void(std::uint64_t done, std::uint64_t total)>;

/// What a jar says of itself in `fabric.mod.json` (or `quilt.mod.json`); empty where it says nothing.
struct ModMetadata {
  std::string id;
  std::string name;
  std::string version;
  std::string description;  ///< At most 300 bytes and an ellipsis.
  std::string icon;         ///< The icon's path inside the jar.

  bool operator==(const ModMetadata&) const = default;
};

/// The mods that a Fabric or Quilt profile needs for the client mod, in install order.
inline constexpr std::array<std::string_view, 4> kRequiredMods = {"fabric-api", "cloth-config", "ukulib",
                                                                  "ukus-armor-hud"};
inline constexpr std::string_view kClientModKey = "quarlix-client";

/// The `mods` folder's `ManagedMods` lives beside it, in the instance folder. An older copy inside `mods` is moved
/// up. Entries whose jar is no bare file name are dropped, so a planted file cannot name a path to delete.
ManagedMods read_managed_mods(const Path& mods_folder);
void write_managed_mods(const Path& mods_folder, const ManagedMods& mods);

/// `.mirn-projects.json` inside a `resourcepacks` or `shaderpacks` folder.
ProjectFiles read_project_files(const Path& pack_folder);
void write_project_files(const Path& pack_folder, const ProjectFiles& files);

/// The slugs of `sub_folder`'s `ProjectFiles` whose file is still there.
std::vector<std::string> read_folder_projects(const Path& instance, FixedName sub_folder);

/// At most `limit` bytes of the first of `names` that the jar holds; nothing when it holds none or cannot be read.
std::optional<std::string> read_jar_entry(const Path& jar, std::initializer_list<std::string_view> names,
                                          std::size_t limit);

/// Cached by path, write time and size, so a touched jar is read again.
ModMetadata read_mod_metadata(const Path& jar);

/// Adds a row for a wanted mod without a jar, unless `seen` has the slug already.
void pending_mod_row(std::set<std::string>& seen, const std::string& slug, bool on, Json::array_t& rows);

bool is_recommended_mod(std::string_view slug);
/// One of `kRequiredMods`, or the client mod itself.
bool is_required_mod(std::string_view slug);
/// The id in `fabric.mod.json` that a slug's jar declares.
std::string_view mod_id_for_slug(std::string_view slug);

/// A copy of the profile with exactly this id, taken under the settings lock; fails with "unknown profile".
Result<Profile> find_profile(std::string_view profile_id);

/// Without every copy of `item`, and with it at the end when `on`.
std::vector<std::string> list_with_item(const std::vector<std::string>& list, std::string_view item, bool on);

/// Ends in ".jar" or ".jar.disabled", ignoring ASCII case.
bool is_jar_name(std::string_view name);
bool is_enabled_jar_name(std::string_view name);

}  // namespace mirn
