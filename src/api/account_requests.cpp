#include "accounts/account_store.h"
#include "accounts/microsoft_sign_in.h"
#include "accounts/minecraft_session.h"
#include "api/request.h"
#include "config/settings_changes.h"
#include "core/threads.h"

namespace mirn {
namespace {

// The page redraws its account menu from the reply.
Reply accounts_state(Result<void> changed) {
  TRY(changed);
  return accounts_view();
}

Reply logout() { return accounts_state(set_active_account(std::nullopt)); }

Reply remove_account_request(const std::string& uuid) { return accounts_state(remove_account(uuid)); }

Reply select_account_request(const std::string& uuid) {
  if (const auto active = active_account(); active && uuid_equals(active->uuid, uuid)) return accounts_view();
  TRY(select_account(uuid));
  TRY(set_launch_mode_direct());
  return accounts_view();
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
