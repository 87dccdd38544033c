#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"

// Where the running executable lives, and the files beside it that an update uses. Any thread.

namespace mirn {

/// The running executable, canonical and with a trailing ".old" removed, when its folder can be written; a copy
/// that cannot replace itself (a read-only folder, or the build output, which is no installation) gives nothing.
std::optional<Path> exe_dir_writable();

/// `{exe}` followed by the suffix, such as ".staged.json".
Path beside_exe(const Path& exe, std::string_view suffix);

/// Starts the program with its own folder as working folder ("." when it has none) and does not wait.
Result<void> start_program(const Path& program, std::vector<std::string> arguments, bool in_its_folder = true);

/// The folder name of the developers' build output, where installation upkeep never touches anything.
bool is_build_output_folder(const Path& folder);

}  // namespace mirn
