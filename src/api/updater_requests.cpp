#include "api/request.h"
#include "updater/rollback.h"
#include "updater/shortcuts.h"
#include "updater/staged_update.h"
#include "updater/update_check.h"
#include "updater/update_state.h"

namespace mirn {

RequestTable updater_requests() {
  return {
      {"checkUpdate",
       []() -> Reply {
         TRY(check_update_once(true));
         return update_state();
       }},
      {"updateState", update_state},
      {"restartUpdate", restart_update},
      {"rollbackInfo", rollback_info},
      {"rollback", roll_back},
      {"setAutostart", [](const Json& on) { return set_autostart(on.is_boolean() && on.get<bool>()); }},
  };
}

}  // namespace mirn
