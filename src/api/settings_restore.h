#pragma once

#include "base/json.h"
#include "base/path.h"

// The restore of a settings backup, which replaces every profile and local server at once. Any worker thread.
// Lock order: the launch flag's lock (for the check only), then the settings lock, then the running servers'.

namespace mirn {

/// {profiles}: the number of profiles that the backup gave. Fails with the backup's errors, with "close Minecraft
/// first" while a game is being prepared or running, and with "stop your local servers first" while a local server
/// starts, runs or stops. No launch is accepted and no server start claimed while the settings are replaced.
Result<Json> import_settings_backup(const Path& file);

}  // namespace mirn
