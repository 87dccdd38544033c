#pragma once

#include <functional>
#include <string_view>

#include "base/json.h"
#include "base/path.h"

// Settings backups carry the whole settings to another PC or installation. Secrets never travel: sensitive keys are
// removed when writing and when reading, and the importing PC keeps its own, with its own paths and addresses.
// Any thread; the settings lock is taken only to read the settings, or to merge and replace them and save
// config.json, never across other file work.

namespace mirn {

/// A top-level settings key that names a token, login, secret, password, cookie, session or auth, in any case.
bool is_sensitive_key(std::string_view key);
/// Removes them from the top level of `settings`, keeping the order of the rest.
void strip_sensitive_keys(Json& settings);

/// Writes the backup of today's date into the Downloads folder, else the data folder, replacing that day's earlier
/// backup only once the new one is complete. Gives the file.
Result<Path> export_settings_backup();

/// The settings of a backup file, without their sensitive keys. Refuses what is too big or no backup.
Result<Json> read_settings_backup(const Path& file);

/// Asked under the settings lock, just before the settings are replaced; its failure refuses the restore.
using RestoreCheck = std::function<Result<void>()>;

/// Replaces the settings with those of a backup, keeping this PC's own paths, addresses and sensitive keys, after
/// the load's repairs; the record is refused whole when any value of it is unusable, or when `may_replace` fails.
/// Gives the number of profiles. The caller has made sure that no game is being prepared or running.
Result<std::size_t> restore_settings_backup(Json settings, const RestoreCheck& may_replace);

}  // namespace mirn
