#pragma once

#include "base/json.h"
#include "base/path.h"

// The one kept previous version in `launcher-backup`, and the way back to it.

namespace mirn {

Path backup_dir();

/// Copies the running executable to `previous.exe` with its version; silent, a failed copy costs only the backup.
void keep_previous_version(const Path& exe);

/// {version, at, skip} of a kept version that differs from the running one, else null.
Json rollback_info();

/// Puts the kept version in place of the executable, drops a staged update, makes automatic checks skip this version
/// and starts the kept one, which closes this launcher; no update check of this run follows. Fails with "stop
/// Minecraft first", "no previous version kept", "this copy of the launcher cannot replace itself (dev build)", the
/// refusals of `begin_rollback` (an update check or download runs) or the system's text.
Result<Json> roll_back();

}  // namespace mirn
