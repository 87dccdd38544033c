#include "api/request.h"
#include "api/state_snapshot.h"
#include "community/backend.h"
#include "community/chat_sync.h"
#include "community/presence.h"
#include "community/reports.h"
#include "community/sign_in.h"

namespace mirn {
namespace {

Reply chat_auto() {
  if (!community_auto_login() && !community_login())
    return fail("Could not connect automatically - sign in with Microsoft under Accounts, or use a code from /zorvapp");
  return chat_state();
}

Reply chat_import() {
  TRY(import_client_login());
  return chat_state();
}

Reply chat_pair(const std::string& code) {
  TRY(pair_with_code(code));
  return chat_state();
}

// A login file that cannot be deleted is reported; the launcher is logged out for this run all the same.
Reply chat_logout() {
  TRY(save_community_login(std::nullopt));
  return chat_state();
}

Reply chat(const std::string& action, const Json& body) { return chat_action(action, body); }

void chat_visible(const Arguments& arguments) { set_chat_visible(arguments.value(0) == Json(true)); }

// The stored login in backend.dat: a logout after a pairing must not be undone by the pairing's late reply.
constexpr Lane kCommunityLoginLane{"communityLogin"};

}  // namespace

// Chat actions take turns per action, so messages arrive in the order typed and a reaction switched on and off
// ends off, while a slow history holds up no message.
RequestTable community_requests() {
  return {
      {"chatState", [] { return chat_state(); }},
      {"chatAuto", chat_auto, kCommunityLoginLane},
      {"chatImport", chat_import, kCommunityLoginLane},
      {"chatPair", chat_pair, kCommunityLoginLane},
      {"chatLogout", chat_logout, kCommunityLoginLane},
      {"chat", chat, {"chat", true, chat_action_lane}},
      {"chatVisible", chat_visible, {"chatVisible"}},
      {"setStatus", set_online_status, {"onlineStatus"}},
      {"crashSend", send_crash_report},
      {"bugSend", send_bug_report},
      {"diagnosticsText", diagnostics_text},
  };
}

}  // namespace mirn
