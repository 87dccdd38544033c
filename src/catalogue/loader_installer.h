#pragma once

#include <string>
#include <string_view>

#include "catalogue/loader_install.h"
#include "core/cancellable_process.h"

// Forge and NeoForge: their own installer jar, run with Java, writes the version file into the data folder.

namespace mirn {

struct InstallerKind {
  std::string_view name;    ///< "Forge", as the player reads it.
  std::string_view marker;  ///< What the folder names of its installed versions contain.
};

inline constexpr InstallerKind kForgeInstaller{"Forge", "-forge-"};
inline constexpr InstallerKind kNeoForgeInstaller{"NeoForge", "neoforge-"};

/// Fails with "no {name} for Minecraft {mc}" when the catalogue has no build and none is installed.
Result<InstalledLoader> install_with_installer(const InstallerKind& kind, std::string_view mc, const Path& java,
                                               const LoaderStatus& status);

/// The last four lines of what a failed run printed, last first, between " | ". Empty when it printed nothing.
std::string installer_failure_text(const ProcessOutput& output);

}  // namespace mirn
