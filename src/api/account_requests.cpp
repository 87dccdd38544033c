#include "accounts/account_store.h"
#include "accounts/microsoft_sign_in.h"
#include "accounts/minecraft_session.h"
#include "api/request.h"
#include "api/state_snapshot.h"
#include "community/backend.h"
#include "community/sign_in.h"
#include "config/settings_changes.h"
#include "core/threads.h"
#include "launch/launch_request.h"

namespace mirn {
namespace {

// The community login belongs to the account that made it. A file that cannot be deleted leaves the process
// logged out all the same.
void forget_community_login() { std::ignore = save_community_login(std::nullopt); }

Reply with_new_community_login(Reply reply) {
  if (reply) community_login_in_background();
  return reply;
}

// The account goes first: a community login that is still on its way then finds it gone and is not kept.
Reply logout() {
  auto signed_out = set_active_account(std::nullopt);
  forget_community_login();
  return state_after(std::move(signed_out));
}

// The launch reads the account while it prepares; a change then would start the game with another one.
Result<void> no_launch_in_progress() {
  if (launch_in_progress()) return fail("Wait until the current launch finishes");
  return {};
}

Reply remove_account_request(const std::string& uuid) {
  TRY(no_launch_in_progress());
  const auto active = active_account();
  const bool was_active = active && uuid_equals(active->uuid, uuid);
  TRY(remove_account(uuid));
  if (!was_active) return build_state_snapshot();
  forget_community_login();
  return with_new_community_login(build_state_snapshot());
}

Reply select_account_request(const std::string& uuid) {
  TRY(no_launch_in_progress());
  if (const auto active = active_account(); active && uuid_equals(active->uuid, uuid)) return build_state_snapshot();
  TRY(select_account(uuid));
  forget_community_login();
  return with_new_community_login(state_after(set_launch_mode_direct()));
}

Reply login_start() {
  TRY(no_launch_in_progress());
  // Without the deployment's values no window opens and no host is called.
  TRY(sign_in_client_id());
  TRY(start_detached([token = begin_sign_in()] {
    // The page asks for the chat's state when it hears of the sign-in, and must not find the account before.
    if (!sign_in_with_microsoft(token, forget_community_login)) return;
    community_auto_login();
  }));
  return Json{{"started", true}};
}

// A start makes its sign-in the latest on its request's thread; a cancel sent after it must find that one, not the
// one before, so both take turns in the order the page sent them.
constexpr Lane kSignInLane{"signIn"};

}  // namespace

RequestTable account_requests() {
  return {
      {"logout", logout, kSettingsLane},
      {"removeAccount", remove_account_request, kSettingsLane},
      {"selectAccount", select_account_request, kSettingsLane},
      {"loginStart", login_start, kSignInLane},
      {"loginCancel", cancel_sign_in, kSignInLane},
  };
}

}  // namespace mirn
