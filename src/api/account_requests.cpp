#include "accounts/account_store.h"
#include "accounts/microsoft_sign_in.h"
#include "accounts/minecraft_session.h"
#include "api/request.h"
#include "api/state_snapshot.h"
#include "config/settings_changes.h"
#include "core/threads.h"
#include "launch/launch_request.h"

namespace mirn {
namespace {

Reply logout() { return state_after(set_active_account(std::nullopt)); }

// The launch reads the account while it prepares; a change then would start the game with another one.
Result<void> no_launch_in_progress() {
  if (launch_in_progress()) return fail("Wait until the current launch finishes");
  return {};
}

Reply remove_account_request(const std::string& uuid) {
  TRY(no_launch_in_progress());
  return state_after(remove_account(uuid));
}

Reply select_account_request(const std::string& uuid) {
  TRY(no_launch_in_progress());
  if (const auto active = active_account(); active && uuid_equals(active->uuid, uuid)) return build_state_snapshot();
  TRY(select_account(uuid));
  return state_after(set_launch_mode_direct());
}

Reply login_start() {
  TRY(no_launch_in_progress());
  // Without the deployment's values no window opens and no host is called.
  TRY(sign_in_client_id());
  TRY(start_detached(sign_in_with_microsoft));
  return Json{{"started", true}};
}

}  // namespace

RequestTable account_requests() {
  return {
      {"logout", logout},          {"removeAccount", remove_account_request}, {"selectAccount", select_account_request},
      {"loginStart", login_start}, {"loginCancel", cancel_sign_in},
  };
}

}  // namespace mirn
