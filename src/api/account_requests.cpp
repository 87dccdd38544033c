#include "accounts/account_store.h"
#include "accounts/microsoft_sign_in.h"
#include "accounts/minecraft_session.h"
#include "api/request.h"
#include "api/state_snapshot.h"
#include "config/settings_changes.h"
#include "core/threads.h"

namespace mirn {
namespace {

Reply logout() { return state_after(set_active_account(std::nullopt)); }

Reply remove_account_request(const std::string& uuid) { return state_after(remove_account(uuid)); }

Reply select_account_request(const std::string& uuid) {
  if (const auto active = active_account(); active && uuid_equals(active->uuid, uuid)) return build_state_snapshot();
  TRY(select_account(uuid));
  return state_after(set_launch_mode_direct());
}

Reply login_start() {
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
