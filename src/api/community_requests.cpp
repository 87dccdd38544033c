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

}  // namespace

RequestTable community_requests() {
  return {
      {"chatState", [] { return chat_state(); }},
      {"chatAuto", chat_auto},
      {"chatImport", chat_import},
      {"chatPair", chat_pair},
      {"chatLogout", chat_logout},
      {"chat", chat},
      {"chatVisible", chat_visible},
      {"setStatus", set_online_status},
      {"crashSend", send_crash_report},
      {"bugSend", send_bug_report},
      {"diagnosticsText", diagnostics_text},
  };
}

}  // namespace mirn
