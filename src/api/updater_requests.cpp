/*
 * Serves the page's requests to check for, install and undo updates, and to switch autostart.
 * Restarting into an update and going back share one guard, which refuses while a hosted server
 * runs.
 */
#include "api/request.h"
#include "hosting/running_servers.h"
#include "updater/rollback.h"
#include "updater/shortcuts.h"
#include "updater/staged_update.h"
#include "updater/update_check.h"
#include "updater/update_state.h"

namespace mirn {
namespace {

// Both end this launcher, whose exit would stop the player's servers without asking.
Result<void> no_local_server_runs() {
  if (any_hosted_server()) return fail("stop your local servers first");
  return {};
}

Reply restart_into_update() {
  // The guard has to come first, because the restart cannot be taken back. Success answers with a
  // null value.
  TRY(no_local_server_runs());
  TRY(restart_update());
  return Json();
}

Reply go_back() {
  TRY(no_local_server_runs());
  return roll_back();
}

}  // namespace

// checkUpdate answers with the state only after the check has succeeded, else with its error.
// setAutostart switches on for the boolean true alone; the text "true" or the number 1 switches it
// off.
RequestTable updater_requests() {
  return {
      {"checkUpdate",
       []() -> Reply {
         TRY(check_update_once(true));
         return update_state();
       }},
      {"updateState", update_state},
      {"restartUpdate", restart_into_update},
      {"rollbackInfo", rollback_info},
      {"rollback", go_back},
      {"setAutostart", [](const Json& on) { return set_autostart(on.is_boolean() && on.get<bool>()); }, {"autostart"}},
  };
}

}  // namespace mirn
