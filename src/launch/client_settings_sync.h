#pragma once

#include <string>

// The client mod lets the player change the online status and the Discord switch inside the game. The launcher takes
// such a change when the mod's file is newer than the launcher's own last change.

namespace mirn {

/// Reads config/quarlixclient.json of the profile's instance. Every failure is silent. Any thread.
void sync_client_settings(const std::string& profile);

}  // namespace mirn
