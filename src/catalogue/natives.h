#pragma once

#include <vector>

#include "catalogue/libraries.h"
#include "platform/machine.h"

namespace mirn {

/// Unpacks the native libraries (the target's extension: DLLs on Windows) of the native archives among `files` into
/// `folder`, flat, by the last part of their names. A file that is there already stays, so the first archive of a name
/// wins. Skips META-INF. Fails with "natives {archive}: {text}" for an archive that cannot be read, "cancelled", or a
/// file error; what was written stays. Runs on the caller's thread and polls its cancel token once per entry.
Result<void> extract_natives(const std::vector<LibraryFile>& files, const Path& folder,
                             const platform::GameTarget& target);

}  // namespace mirn
