#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "platform/window.h"

// The connection to the test driver that plays the windows. The protocol is described in driver.cpp.

namespace mirn::platform::headless {

/// Connects on first use and greets the driver. Fails when QUARLIX_DRIVER_PORT is unset, when nobody listens there
/// or when the driver does not answer the greeting. Any thread; later calls give the first call's result.
Result<void> connect_driver();

/// Any thread. Dropped while there is no driver.
void send_to_driver(const Json& line);

/// Sends `line` with a fresh number under `key` and blocks until the driver answers with a line that carries the
/// same number under the same key. Nothing when the driver is gone. Any thread but the main one.
std::optional<Json> ask_driver(std::string_view key, Json line);

/// The driver's monitors, or one of 1920 x 1080 at scale 1.
std::vector<Monitor> simulated_monitors();

// Called by the driver's reader thread, implemented beside the parts they concern.

/// A line that names a window; the work is posted to the event loop.
void handle_window_line(Json line);
/// The driver asked for it, or went away.
void end_session();

/// The driver said in its welcome that windows of this role cannot be created.
bool window_refused(WindowRole role);

/// "main", "sign-in", "console" or "updater".
std::string_view role_name(WindowRole role);

}  // namespace mirn::platform::headless
