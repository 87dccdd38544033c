#pragma once

#include <string_view>

#include "base/path.h"

// Handing work to the desktop. Nothing here waits for the program that it starts. Linux uses `xdg-open`.

namespace mirn::platform {

/// The full path of a Windows tool, such as "reg.exe".
Path system32_dir(FixedName tool);

/// Shows a folder, or opens a file in its usual program.
Result<void> open_in_explorer(const Path& path);

/// Shows the file's folder with the file selected.
Result<void> reveal_in_explorer(const Path& file);

/// Starts Explorer with one argument, such as a Store app's address, and does not wait. Linux has no Explorer and
/// fails with a plain text.
Result<void> start_explorer(std::string_view argument);

/// Hands an address to the handler of its scheme. The caller decides which addresses may be opened.
Result<void> open_url_in_browser(std::string_view url);

}  // namespace mirn::platform
