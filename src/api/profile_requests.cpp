#include "api/request.h"
#include "api/state_snapshot.h"
#include "base/text.h"
#include "config/client_mod.h"
#include "config/settings_changes.h"
#include "config/settings_store.h"
#include "launch/launch_request.h"

namespace mirn {
namespace {

bool is_locked_profile(std::string_view profile_id) {
  const auto settings = lock_settings();
  const auto* profile = find_profile(*settings, profile_id);
  return profile && profile->locked;
}

// Switching the client mod back on needs a profile that it can run in.
Result<void> check_client_mod_fits(std::string_view profile_id) {
  const auto settings = lock_settings();
  const auto* profile = find_profile(*settings, profile_id);
  if (profile && !client_mod_supported(profile->loader, profile->mc_version)) {
    std::vector<std::string> versions(kClientModVersions.begin(), kClientModVersions.end());
    return fail("the Quarlix mods require Fabric on one of: {}", join(versions, ", "));
  }
  return {};
}

Reply set_profile_vanilla_request(const std::string& profile_id, bool vanilla) {
  if (vanilla && is_locked_profile(profile_id)) return fail("the Quarlix profile always plays with the Quarlix mods");
  // Taken before the settings lock, as the launch's own lock comes first; held until the change is saved.
  const auto hold = hold_off_launches_of(profile_id);
  if (!hold) return fail("stop this game first");
  if (!vanilla) TRY(check_client_mod_fits(profile_id));
  return state_after(set_profile_vanilla(profile_id, vanilla));
}

Reply rename_profile_request(const std::string& profile_id, const std::string& name) {
  return state_after(rename_profile(profile_id, normalize_profile_name(name)));
}

Reply pin_profile_request(const std::string& profile_id, bool pinned) {
  return state_after(set_profile_pinned(profile_id, pinned));
}

Reply select_profile_request(const std::string& profile_id) { return state_after(select_profile(profile_id)); }

Reply create_profile_request(const std::string& name, bool vanilla) {
  return state_after(create_profile(name, vanilla));
}

Reply create_pack_request(const std::string& name, const std::string& mc_version, const std::string& loader,
                          bool vanilla) {
  return state_after(create_pack(name, mc_version, loader, vanilla));
}

Reply delete_profile_request(const std::string& profile_id) {
  // A launch accepted between a check and the delete would start on a profile that is gone.
  const auto hold = hold_off_launches_of(profile_id);
  if (!hold) return fail("stop Minecraft first");
  return state_after(delete_profile(profile_id));
}

Reply set_profile_memory_request(const std::string& profile_id, std::int64_t memory_mb) {
  return state_after(set_profile_memory(profile_id, memory_mb));
}

Reply set_optional_mod_request(const std::string& profile_id, const std::string& mod_id, bool on) {
  return state_after(set_profile_optional_mod(profile_id, mod_id, on));
}

}  // namespace

RequestTable profile_requests() {
  return {
      {"setProfileVanilla", set_profile_vanilla_request, kSettingsLane},
      {"renameProfile", rename_profile_request, kSettingsLane},
      {"pinProfile", pin_profile_request, kSettingsLane},
      {"selectProfile", select_profile_request, kSettingsLane},
      {"createProfile", create_profile_request, kSettingsLane},
      {"createPack", create_pack_request, kSettingsLane},
      {"deleteProfile", delete_profile_request, kSettingsLane},
      {"setProfileMemory", set_profile_memory_request, kSettingsLane},
      {"setOptionalMod", set_optional_mod_request, kSettingsLane},
  };
}

}  // namespace mirn
