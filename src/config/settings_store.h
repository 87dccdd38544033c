#pragma once

#include "base/guarded.h"
#include "base/path.h"
#include "config/config.h"

// The one `Config` of the launcher process, loaded from config.json on first use and never again.
//
//   auto settings = lock_settings();
//   settings->brand = "tesmoor";
//   TRY(save_config(*settings));  // While the lock is still held.
//
// The lock is not re-entrant: code that holds it calls `save_config`, never `lock_settings` or `settings_snapshot`.

namespace mirn {

using SettingsLock = Guarded<Config>::Lock;

/// Waits for the lock; the first call of the process loads the settings first. Any thread.
SettingsLock lock_settings();

/// A copy, taken under the lock.
Config settings_snapshot();

/// Writes `config` (the locked record) to config.json through a temporary sibling, so that another process reads
/// the old file or the new one. The record keeps its changes when this fails. The caller holds the settings lock.
Result<void> save_config(const Config& config);

/// `base_dir`/.quarlix-launcher/config.json. Creates nothing.
Path config_path();

/// config.json with every repair and migration, or the defaults with them. Saves nothing. A file that exists but
/// cannot be used is copied beside itself first and logged; when that copy fails, `save_config` refuses to replace
/// the file until a later copy succeeds. Runs inside the first `lock_settings`.
Config load_config();

/// What the load does to a file's record: the built-in profile and a selection, the mod migrations, values outside
/// their sets put back. Also for settings that come from elsewhere, such as a backup.
void repair_settings(Config& config);

}  // namespace mirn
