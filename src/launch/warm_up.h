#pragma once

#include "base/path.h"

// Prepares the selected profile's next start in the background: the session, the version, the Fabric profile, the
// assets, the Java runtime and its class-data archive. Gives way to any launch, launch hold or running game, and
// writes only "[Warm-up] " lines to the launcher log. One pass at a time in the process.

namespace mirn {

/// One pass on the calling thread; may take minutes. Returns at once while another pass runs.
void warm_up();

/// Thread body: a pass 4 s after it starts, then one 20 minutes after the end of each.
void warm_up_loop();

/// Thread body: one pass 3 s after a game has ended.
void warm_up_thread();

/// With false, the passes of `warm_up_loop` and `warm_up_thread` are skipped; `warm_up` itself still runs. For a
/// process in which the data folder changes under a pass that was scheduled for another (the unit tests).
void allow_scheduled_warm_up(bool allowed);

/// Starts `warm_up_loop` on a detached thread the first time it is called in the process. Any thread.
void start_warm_up_thread();

/// True while a launch is prepared, a `LaunchHold` lives or a game with a process starts or runs: the warm-up then
/// stops.
bool warm_up_gate();

/// Has the managed runtime of `java` (its bin/ program) write its class-data archive, unless it has one, an earlier
/// attempt failed, or a game starts or runs. A runtime outside the launcher's runtime folder is never touched.
void build_java_class_cache(const Path& java);

}  // namespace mirn
