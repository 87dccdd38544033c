#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/path.h"

// A profile shared as one .zpack file: its mods, settings, resource and shader packs, without worlds, the
// community's client mod or anything that may hold a login. The import reads the same format back.

namespace mirn {

/// One file to pack: where it is, and its name below `overrides/`.
struct ExportFile {
  Path source;
  std::string name;
};

/// {path, name, size, files} of the new file in Downloads (else Desktop, home, or the temporary folder). Holds a
/// the profile's `ModTurn` throughout, so it waits for a running sync of that profile and such a sync waits for it.
Result<Json> export_profile(std::string_view profile_id);

/// Appends the folder's files below `base`, depth first, without links and skipped files.
void collect_export_files(const Path& folder, const Path& base, std::vector<ExportFile>& list);

/// The file of the last export of this run, while it is still there.
Result<Path> last_export();

/// Puts the last export on the clipboard, through the UI thread, waiting at most 5 seconds.
Result<void> copy_export();

/// Shows the last export selected in its folder.
Result<void> reveal_export();

}  // namespace mirn
