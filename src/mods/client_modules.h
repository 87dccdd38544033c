#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/path.h"

// The client mod's module switches, one state for every profile that takes the client mod. A profile whose game is
// not idle gets its changes later, through client-modules-pending.json, at its next launch. Requests and the launch
// take turns on the files, so no change of one is lost to the other.

namespace mirn {

/// The ids of the profiles that take the client mod, most recently played first.
std::vector<std::string> client_mod_profiles();

/// `config/quarlixclient-modules.json` of the profile's instance.
Path client_modules_path(std::string_view profile_id);
/// `client-modules-pending.json` in the data folder.
Path pending_modules_path();

/// The file's JSON value; an empty object when it is missing or holds no JSON.
Json read_json_object(const Path& path);

/// Stars or un-stars (kind "favorite"), or switches (any other kind) the module in a module file's object.
void apply_module_change(Json& value, std::string_view kind, std::string_view module_id, bool on);

/// Pretty, through "{path}.launcher-tmp".
Result<void> write_json_launcher_tmp(const Path& path, const Json& value);

/// {enabled, favorites, packs, running}.
Json list_client_modules();

/// Fails with "Unknown module" for an id that is not upper-case letters, digits and '_'.
Result<Json> set_client_module(std::string_view kind, std::string_view module_id, bool on);

/// The launch's step before the mod sync: applies the profile's waiting changes and forgets them once written.
Result<void> apply_pending_client_modules(std::string_view profile_id);

}  // namespace mirn
