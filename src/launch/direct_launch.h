#pragma once

#include <string>

#include "base/result.h"
#include "config/config.h"

namespace mirn {

/// The direct route: account, version, Java, loader, game files, command line and the Java process, on the launch's
/// worker thread with the game's cancel token installed. Returns once Java runs and its watchers are started, or
/// with the error that ended the launch ("cancelled" when it was stopped).
Result<void> launch_direct(const Profile& profile, const std::string& join);

}  // namespace mirn
