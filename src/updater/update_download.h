#pragma once

#include "base/path.h"
#include "updater/update_check.h"

// The download, verification and staging of a newer release beside the running executable. Nothing running is
// replaced here: the updater process applies the staged file after a restart.

namespace mirn {

/// At most this much of one response is read.
inline constexpr std::uint64_t kMaxUpdateBytes = 209'715'200;

/// Streams the release into `{exe}.new`, tests its size and SHA-256, and renames it to `{exe}.staged` beside its
/// record `{exe}.staged.json`. Fails with "download: HTTP {}", "download incomplete ({} of {} bytes)", "the download
/// is damaged (checksum) - nothing was changed" or the system's text; a failure leaves no `.new` behind.
Result<void> download_and_stage(const Path& exe, const LauncherRelease& release, bool forced);

/// Deletes `{exe}.staged` and its record; failures are ignored.
void remove_staged_update();

/// Same length, equal when ASCII letters are compared without case.
bool same_digest(std::string_view expected, std::string_view actual);

}  // namespace mirn
