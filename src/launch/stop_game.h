#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "platform/subprocess.h"

namespace mirn {

/// Ends every process of the game's job with exit code 1. Fails with the system's text.
Result<void> terminate_game_job(platform::Job& job);

/// Ends one game on the user's request; an empty profile means the primary game. A game without a process only
/// gets its stop flag and token set, and the launch ends itself. The state turns idle once the exit watcher has seen
/// the process end. Fails with "could not stop Minecraft: {}"; the stop flag stays set, so a later call tries again.
/// Any thread but the UI thread: ending the processes can take a while.
Result<void> stop_game(const std::string& profile);

}  // namespace mirn
