#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/path.h"
#include "catalogue/version_json.h"
#include "platform/machine.h"

// Makes a mod loader's version file exist under the versions folder and gives it back parsed, not merged with the
// version that it inherits from. Runs on the caller's thread, which may be any worker, and honours its cancel token.
// Concurrent installations of one loader version are not coordinated.

namespace mirn {

struct InstalledLoader {
  VersionJson json;
  std::string id;  ///< The name of its folder under the versions folder.
};

/// Hears what the installation is doing, for the player.
using LoaderStatus = std::function<void(std::string_view)>;

/// Nothing for vanilla; any name that is none of the five loaders installs Fabric. Fabric and Quilt come from their
/// meta services; Forge and NeoForge run their installer with the console Java beside `java`, which the others do
/// not need. Reuses what is installed, and falls back to it when a catalogue cannot be reached.
Result<std::optional<InstalledLoader>> install_loader(std::string_view loader, std::string_view mc, const Path& java,
                                                      const LoaderStatus& status);

/// The Fabric loader that `latest_fabric_loader` chooses, with its profile kept in `versions`; offline the newest
/// installed one for `mc`.
Result<InstalledLoader> install_fabric_profile(std::string_view mc, const Path& versions);

/// The first stable Fabric loader for `mc`, else the first of any kind.
Result<std::string> latest_fabric_loader(std::string_view mc);

/// The installed version whose folder name holds `marker` and whose file inherits from `mc`; of several, the last by
/// the bytes of their names.
std::optional<InstalledLoader> find_installed_loader_version(const Path& versions, std::string_view marker,
                                                             std::string_view mc);

/// The same for Forge, whose older installers wrote names such as "1.8.9-forge1.8.9-11.15.1.2318-1.8.9" and, for a
/// version that inherits from none, "1.6.4-Forge9.11.1.1345": a name that starts with "{mc}-forge" in any case counts
/// too, and for those a file that inherits from nothing.
std::optional<InstalledLoader> find_installed_forge_version(const Path& versions, std::string_view mc);

/// The console Java of `target` in the folder of `java` when it is there, else `java` itself.
Path java_exe_beside(const Path& java, const platform::GameTarget& target = platform::game_target());

}  // namespace mirn
