#pragma once

#include "base/result.h"
#include "config/config.h"
#include "launch/launch_request.h"

namespace mirn {

/// Whether the start goes through the official launcher: the request can only ask for that route, the setting
/// chooses it for every start.
bool takes_official_route(const LaunchRequest& request, const Config& settings);

/// Readies the profile's instance folder for the game and the client mod, remembers the profile as the selected
/// one and starts the game by its route. Fails with the error that ended the launch ("cancelled" after a stop).
/// Runs on the launch's worker thread, with the game's cancel token installed.
Result<void> prepare_and_launch(const Profile& profile, const Config& settings, const LaunchRequest& request);

}  // namespace mirn
