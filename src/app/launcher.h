#pragma once

namespace mirn {

/// The launcher mode, on the main thread, which becomes the UI thread. Returns when this process should end: another
/// copy runs, the window could not be opened, or the event loop has ended and the shutdown is done.
void run_launcher();

}  // namespace mirn
