#pragma once

#include <string_view>

#include "mods/mod_files.h"

// The community's client mod in a profile's `mods` folder, called near the end of the mod sync.

namespace mirn {

/// Places the client jar from the first source that has one and records it under "quarlix-client" in `managed`,
/// which the sync writes afterwards. Messages go to `sink`. Blocks for the network and file work.
Result<void> provide_client_mod(const Path& mods_folder, ManagedMods& managed, std::string_view mc_version,
                                const MessageSink& sink);

}  // namespace mirn
