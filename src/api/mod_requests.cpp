/*
 * Routes the mod and client module requests of the page to the functions that search, list,
 * install and switch them. Changes to a profile's mods queue by profile id, module switches queue
 * together, and searches and lists wait for neither. The lists of installed content fall back to
 * the selected profile; the other requests pass the id on as it came.
 */
#include "api/request.h"
#include "api/state_snapshot.h"
#include "config/settings_store.h"
#include "mods/client_modules.h"
#include "mods/mod_check.h"
#include "mods/modrinth.h"
#include "mods/profile_mods.h"

namespace mirn {
namespace {

// An empty id means the selected profile, read from a snapshot so that no lock is held while the
// mods are listed.
std::string or_selected(const std::string& profile_id) {
  return profile_id.empty() ? settings_snapshot().selected_profile : profile_id;
}

// The changes of one profile's mods take turns: an install then holds up the switches of that profile alone.
constexpr Lane kProfileModsLane{"mods", true};

// The module switches write every profile's file, so they share one lane.
constexpr Lane kClientModulesLane{"clientModules"};

}  // namespace

// The profile id must stay the first parameter of each request in kProfileModsLane, since the lane
// is built from argument 0 as it was sent.
RequestTable mod_requests() {
  return {
      {"searchMods", [](const SearchFilter& filter) { return search_modrinth(filter); }},
      {"projectVersions",
       [](const std::string& profile, const std::string& slug) { return list_project_versions(profile, slug); }},
      {"installedMods", [](const std::string& profile) { return list_installed_mods(or_selected(profile)); }},
      {"packMods", [](const std::string& profile) { return list_pack_mods(or_selected(profile)); }},
      {"installedProjects", [](const std::string& profile) { return list_installed_projects(or_selected(profile)); }},
      {"installProject",
       [](const std::string& profile, const std::string& slug, const std::string& kind) {
         // Goes through state_after, unlike installProjectVersion, which replies with its own
         // result.
         return state_after(install_project(profile, slug, kind));
       },
       kProfileModsLane},
      {"installProjectVersion",
       [](const std::string& profile, const std::string& slug, const std::string& version) {
         return install_project_version(profile, slug, version);
       },
       kProfileModsLane},
      {"updateMod", [](const std::string& profile, const std::string& slug) { return update_mod(profile, slug); },
       kProfileModsLane},
      {"removeMod", [](const std::string& profile, const std::string& file) { return remove_mod(profile, file); },
       kProfileModsLane},
      {"setModEnabled",
       [](const std::string& profile, const std::string& file, const std::string& slug, const Json& on) {
         // Only a JSON true switches the mod on; 1, "true" or null switch it off. The type is
         // checked first, so get<bool> never sees another type.
         return set_mod_enabled(profile, file, slug, on.is_boolean() && on.get<bool>());
       },
       kProfileModsLane},
      {"modCheck", [](const std::string& profile) { return check_profile_mods(profile); }},
      {"clientModules", [] { return list_client_modules(); }},
      {"setClientModule",
       [](const std::string& id, const Json& on) {
         return set_client_module("enabled", id, on.is_boolean() && on.get<bool>());
       },
       kClientModulesLane},
      {"setClientModuleFavorite",
       [](const std::string& id, const Json& on) {
         // Shares its lane with the "enabled" switch because both go through set_client_module, so
         // their writes do not overlap.
         return set_client_module("favorite", id, on.is_boolean() && on.get<bool>());
       },
       kClientModulesLane},
  };
}

}  // namespace mirn
