/*
 * Keeps a copy of an unusable settings file before a save may replace it. The first attempt is
 * made at once; if it fails, the path is parked in `waiting_file`, and each later check before a
 * save tries again and refuses until a copy exists or the file has gone. The path of a finished
 * copy goes to `kept_copy`, to be handed out once.
 */
#include "config/unreadable_settings.h"

#include <optional>

#include "base/guarded.h"
#include "core/files.h"
#include "core/log.h"
#include "platform/clock.h"

namespace mirn {
namespace {

Guarded<std::optional<Path>>& waiting_file() {
  static Guarded<std::optional<Path>> file;
  return file;
}

Guarded<std::optional<Path>>& kept_copy() {
  static Guarded<std::optional<Path>> copy;
  return copy;
}

Result<Path> copy_beside(const Path& file) {
  const auto stamp = format_utc_time(unix_time_ms(), "%Y-%m-%d-%H%M%S");
  // For config.json this gives `config-unreadable-{stamp}.json` in the same folder.
  const auto copy = TRY(file.parent().child(fmt::format("{}-unreadable-{}{}", file.stem(), stamp, file.extension())));
  TRY(copy_file(file, copy, {".part", Durability::kSynced}));
  log_line("{}: the unreadable file is kept as {}", file.name(), copy.name());
  *kept_copy().lock() = copy;
  return copy;
}

}  // namespace

void keep_unreadable_settings(const Path& file) {
  const auto copy = copy_beside(file);
  if (copy) return;
  log_line("{}: no copy of the unreadable file could be made ({}), so it is not replaced", file.name(), copy.error());
  *waiting_file().lock() = file;
}

Result<void> keep_unreadable_settings_before_save() {
  // Held during the copy, so two savers cannot both make one. `copy_beside` locks `kept_copy`
  // meanwhile, so never take the two in the opposite order.
  auto waiting = waiting_file().lock();
  if (!*waiting) return {};
  const auto copy = copy_beside(**waiting);
  // A file that has gone meanwhile needs no copy.
  if (!copy && !failed_with(copy, Cause::kNotFound)) {
    return fail("the settings file could not be read and no copy of it could be made, so it is not replaced: {}",
                copy.error());
  }
  waiting->reset();
  return {};
}

std::optional<Path> take_unreadable_settings_copy() { return std::exchange(*kept_copy().lock(), std::nullopt); }

}  // namespace mirn
