#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/path.h"
#include "platform/files.h"

// The setup program that a downloaded copy may carry at its end, the installed copy, and the move from the former
// executable name. These run on the main thread at start-up, before any other thread exists.

namespace mirn {

inline constexpr std::size_t kSetupTrailerSize = 56;
inline constexpr std::uint64_t kMaxSetupSize = 134'217'728;

/// The payload before the trailer, nothing when the file carries none, or "invalid embedded setup size",
/// "embedded setup checksum failed" or the system's text. Reads only the trailer when there is no setup.
Result<std::optional<std::string>> read_embedded_setup(platform::File file);

/// Writes the payload to `path` and runs it with "/NORESTART", waiting for it. Its exit code is not looked at.
Result<void> run_embedded_setup(const Path& path, std::string_view payload);

/// The first start-up step: hands over to the installed copy or runs the carried setup. True when this process
/// should end. Errors are shown as "Mirn Client setup: {}".
bool run_installed_copy_step();

/// Moves an installation from the former executable name. True when the renamed copy was started.
bool migrate_exe_name();

/// Removes what the former name left behind; up to 30 s of tries. A detached thread's body.
void cleanup_old_exe(const Path& folder);

}  // namespace mirn
