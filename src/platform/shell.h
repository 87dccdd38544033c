#pragma once

#include <optional>
#include <string>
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

/// Moves one file to the Recycle Bin (on Linux the desktop's trash), from where the user can restore it. Fails with
/// "could not move the file to the Recycle Bin" and leaves the file where it was.
Result<void> move_to_recycle_bin(const Path& file);

/// Starts Explorer with one argument, such as a Store app's address, and does not wait. Linux has no Explorer and
/// fails with a plain text.
Result<void> start_explorer(std::string_view argument);

/// Hands an address to the handler of its scheme. The caller decides which addresses may be opened.
Result<void> open_url_in_browser(std::string_view url);

enum class KnownFolder { kDesktop, kPrograms };

/// The current user's folder; nothing when the system has none, Linux included.
std::optional<Path> known_folder_path(KnownFolder folder);

struct ShellLink {
  Path target;
  Path directory;
  std::string description;
  std::string application_id;  ///< Groups the shortcut's windows with the program's own in the taskbar.
};

/// Saves a Windows shortcut. Fails with "shell link not available", "persist file not available" or "could not save
/// the shortcut". Any thread.
Result<void> write_shell_link(const Path& path, const ShellLink& link);

}  // namespace mirn::platform
