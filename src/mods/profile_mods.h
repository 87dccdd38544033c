#pragma once

#include <string_view>

#include "base/json.h"

// The page's requests on one profile's mods, resource packs and shader packs. Each runs on its request's thread.
// Every change of mods holds its profile's `ModTurn` from its first look at the folder to its last write: installs and
// updates change the profile and sync in one turn; switching and removing change only lists and files, and the next
// sync does the rest. A request that finds a sync running waits for it.

namespace mirn {

/// The enabled jars of the `mods` folder as {file, slug, managed, size, modified}, or null when there are none.
Json list_installed_mods(std::string_view profile_id);

/// The jars and the wanted mods without a jar, required ones first, then by name; null when there are none.
Result<Json> list_pack_mods(std::string_view profile_id);

/// {mod, resourcepack, shader}: the slugs and mod ids that count as installed.
Result<Json> list_installed_projects(std::string_view profile_id);

/// `kind` is "mod" (also when empty), "resourcepack" or "shader". A mod that the sync could not install leaves the
/// profile again, back in its former places; the reply is the sync's error all the same.
Result<void> install_project(std::string_view profile_id, std::string_view slug, std::string_view kind);

/// Pins the version, which must fit the profile, and syncs, taken back as above. Gives the `list_pack_mods` rows.
Result<Json> install_project_version(std::string_view profile_id, std::string_view slug, std::string_view version_id);

/// Drops the pin and syncs to the newest fitting version; fails when there is none to be had, and a failed sync of
/// the mod gives the pin back.
Result<Json> update_mod(std::string_view profile_id, std::string_view slug);

/// Deletes the jar named by the last component of `file` and forgets its mod. Gives the `list_installed_mods` rows.
Result<Json> remove_mod(std::string_view profile_id, std::string_view file);

/// Wanted mods are switched in the profile's lists (and their jar deleted when off); other jars are renamed.
Result<Json> set_mod_enabled(std::string_view profile_id, std::string_view file, std::string_view slug, bool on);

}  // namespace mirn
