#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/path.h"

// A downloaded update waiting beside the executable, and the start of the updater process that applies it.
// No locks; start-up calls these on the main thread, `restartUpdate` on a request worker.

namespace mirn {

struct StagedUpdate {
  Path exe;     ///< The executable to be replaced.
  Path staged;  ///< `{exe}.staged`.
  std::string version;
  std::string sha256;  ///< As stored, in any letter case.
};

/// A staged update of a newer version whose record matches its file; nothing for every problem. Changes nothing.
std::optional<StagedUpdate> find_staged_update();

/// Starts this executable with `--updater` and the own process id. True when it started.
bool spawn_updater();

/// Start-up: hands a valid staged update to the updater. True when the launcher should end now.
bool hand_staged_update_to_updater(const std::vector<std::string>& arguments);

/// The page's restart into the updater: "stop Minecraft first", "no update ready" or "could not start the updater".
Result<void> restart_update();

}  // namespace mirn
