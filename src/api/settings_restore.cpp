#include "api/settings_restore.h"

#include "config/settings_backup.h"
#include "hosting/running_servers.h"
#include "launch/launch_request.h"

namespace mirn {
namespace {

// Under the settings lock, where a server's start is claimed: a start either is seen here or finds the restored
// list. A running server keeps no record of its own, and one of the backup may carry its id with another port or
// type, so the restore waits for the player to stop it rather than mixing the two lists.
Result<void> no_hosted_server() {
  if (any_hosted_server()) return fail("stop your local servers first");
  return {};
}

}  // namespace

Result<Json> import_settings_backup(const Path& file) {
  auto settings = TRY(read_settings_backup(file));
  const auto hold = TRY(hold_off_launches());
  const auto profiles = TRY(restore_settings_backup(std::move(settings), no_hosted_server));
  Json reply = Json::object();
  reply["profiles"] = profiles;
  return reply;
}

}  // namespace mirn
