#include "accounts/capes.h"
#include "accounts/player_skins.h"
#include "accounts/skin_library.h"
#include "api/request.h"

namespace mirn {
namespace {

Reply save_skin(const std::string& profile_id, const std::string& name) {
  TRY(save_player_skin(profile_id, name));
  return Json{{"player", name}};
}

Reply skin_status(const std::string& profile_id) {
  const auto player = TRY(saved_skin_player(profile_id));
  return Json{{"player", player.value_or(std::string())}};
}

void clear_skin(const std::string& profile_id) { clear_saved_skin(profile_id); }

// Only the value true asks for the import.
Reply skin_library(const Json& sync) { return load_skin_library(sync.is_boolean() && sync.get<bool>()); }

}  // namespace

RequestTable skin_requests() {
  return {
      {"mcCapes", list_capes},
      {"setMcCape", set_active_cape},
      {"saveSkin", save_skin},
      {"skinStatus", skin_status},
      {"clearSkin", clear_skin},
      {"skinLibrary", skin_library},
      {"skinAddFile", skin_add_file},
      {"skinAddPlayer", skin_add_player},
      {"skinEquip", skin_equip},
      {"skinRemove", skin_remove},
      {"skinRename", skin_rename},
      {"skinSetVariant", skin_set_variant},
      {"skinCancelPending", skin_cancel_pending},
  };
}

}  // namespace mirn
