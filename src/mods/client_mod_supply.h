#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mods/mod_files.h"

// The community's client mod in a profile's `mods` folder, and the watcher that tells a player in game that a newer
// release is out. Sources in order: the custom update address, a local developer build, the backend's release.

namespace mirn {

/// The client mod of the game started last: the game version to ask for releases and the client version it runs.
struct RunningClientMod {
  std::string game_version;
  std::string client_version;
};

/// Places the client jar from the first source that has one and records it under "quarlix-client" in `managed`,
/// which the sync writes afterwards. Messages go to `sink`. Blocks for the network and file work.
Result<void> provide_client_mod(const Path& mods_folder, ManagedMods& managed, std::string_view mc_version,
                                const MessageSink& sink);

/// Records `name` as the client jar and deletes the one recorded before, when it had another name.
void remove_stale_client_jars(const Path& mods_folder, ManagedMods& managed, const std::string& name);

/// Deletes every other enabled jar whose mod id is the client mod's.
void remove_extra_client_copies(const Path& mods_folder, std::string_view kept, const MessageSink& sink);

/// The version of the client jar that the profile's records name, when it has one.
std::optional<std::string> client_mod_present(std::string_view profile_id);

void set_running_client_mod(std::string_view game_version, std::string_view client_version);
RunningClientMod running_client_mod();

/// One pass of the watcher: while a game runs, announces a newer release once.
void check_client_release();

/// The watcher thread's body: a pass every ten minutes, the first ten minutes after the start. Never returns.
void watch_client_release();

}  // namespace mirn
