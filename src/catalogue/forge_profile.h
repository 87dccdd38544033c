#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "catalogue/loader_install.h"
#include "core/zip.h"

// The older Forge installers, up to 1.12.2-14.23.5.2847, hold install_profile.json with `install` and `versionInfo`
// and no version.json. Such a jar needs no Java: its profile says which version file to write and where its own
// library goes. Runs on the caller's thread and honours its cancel token.

namespace mirn {

struct OldForgeProfile {
  std::string target;     ///< The version id, unchecked.
  std::string path;       ///< The library that the jar carries, as a maven name.
  std::string file_path;  ///< The jar's entry that holds it.
  Json version_info;      ///< Written as it stands.
  VersionJson version;    ///< The same, read.
};

/// Nothing for an installer of the newer kind. Fails with "{jar name} is no Forge installer: …" for a jar that cannot
/// be read or a profile that is broken.
Result<std::optional<OldForgeProfile>> read_old_forge_profile(const ZipReader& jar, std::string_view jar_name);

/// Copies the jar's library into place, fetches the libraries that the game needs, copies the game's jar for a
/// version that inherits from none (as the installer did), and writes the version file last, so that a failure
/// leaves none. Every name from the profile is checked before anything is written.
Result<InstalledLoader> install_old_forge(const ZipReader& jar, const OldForgeProfile& profile, std::string_view mc);

}  // namespace mirn
