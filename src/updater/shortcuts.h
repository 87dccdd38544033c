#pragma once

#include <string>
#include <vector>

#include "base/result.h"

// The start-with-Windows entry (through `reg.exe`) and the Desktop and Start-menu shortcuts. Both block on system
// services and take no locks; any thread. Where the system has no registry they report that they are not available.

namespace mirn {

/// True when `reg.exe` ran with these arguments and ended with 0.
bool run_reg_exe(const std::vector<std::string>& arguments);

/// Whether the Run value exists.
bool autostart_enabled();

/// Adds or removes the Run value and gives whether it exists afterwards. Fails with "only the installed launcher can
/// start with Windows", "could not write the Windows start entry", "could not remove the Windows start entry", or
/// "starting with Windows is not available here".
Result<bool> set_autostart(bool on);

/// The once-per-start upkeep: removes the last update's leftovers, keeps the Start-menu shortcut, and once per
/// installation moves the former name's shortcuts to the current one. A detached thread's body.
void maintain_shortcuts();

}  // namespace mirn
