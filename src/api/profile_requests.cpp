#include "api/game_activity.h"
#include "api/request.h"
#include "api/state_snapshot.h"
#include "config/settings_changes.h"

namespace mirn {
namespace {

Reply create_profile_request(const std::string& name, bool vanilla) {
  return state_after(create_profile(name, vanilla));
}

Reply create_pack_request(const std::string& name, const std::string& mc_version, const std::string& loader,
                          bool vanilla) {
  return state_after(create_pack(name, mc_version, loader, vanilla));
}

Reply delete_profile_request(const std::string& profile_id) {
  if (game_active(profile_id)) return fail("stop Minecraft first");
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
      {"createProfile", create_profile_request},    {"createPack", create_pack_request},
      {"deleteProfile", delete_profile_request},    {"setProfileMemory", set_profile_memory_request},
      {"setOptionalMod", set_optional_mod_request},
  };
}

}  // namespace mirn
