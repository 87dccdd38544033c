#include "accounts/capes.h"
#include "accounts/player_skins.h"
#include "accounts/skin_library.h"
#include "api/request.h"

namespace mirn {
namespace {

// Not saved when a later choice of the player's stands, which the page then says.
Reply save_skin(const std::string& profile_id, const std::string& name) {
  const bool saved = TRY(save_player_skin(profile_id, name));
  return Json{{"player", name}, {"saved", saved}};
}

Reply skin_status(const std::string& profile_id) {
  const auto player = TRY(saved_skin_player(profile_id));
  return Json{{"player", player.value_or(std::string())}};
}

void clear_skin(const std::string& profile_id) { clear_saved_skin(profile_id); }

// Only the value true asks for the import.
Reply skin_library(const Json& sync) { return load_skin_library(sync.is_boolean() && sync.get<bool>()); }

// The library's index and the one pending change on the account. A player looked up by name is a new entry, so
// its fetch takes no lane and holds up none of these.
constexpr Lane kSkinLibraryLane{"skinLibrary"};

// A profile's own saved player: a save fetches the skin first, and a clear after it must not be undone by it.
constexpr Lane kProfileSkinLane{"profileSkin", true};

}  // namespace

RequestTable skin_requests() {
  return {
      {"mcCapes", list_capes},
      // The cape is the account's, set at the services: only the next cape waits for it.
      {"setMcCape", set_active_cape, {"cape"}},
      {"saveSkin", save_skin, kProfileSkinLane},
      {"skinStatus", skin_status},
      {"clearSkin", clear_skin, kProfileSkinLane},
      {"skinLibrary", skin_library},
      {"skinAddFile", skin_add_file, kSkinLibraryLane},
      {"skinAddPlayer", skin_add_player},
      {"skinEquip", skin_equip, kSkinLibraryLane},
      {"skinRemove", skin_remove, kSkinLibraryLane},
      {"skinRename", skin_rename, kSkinLibraryLane},
      {"skinSetVariant", skin_set_variant, kSkinLibraryLane},
      {"skinCancelPending", skin_cancel_pending, kSkinLibraryLane},
  };
}

}  // namespace mirn
