#pragma once

// The work that runs beside the page for the life of the launcher. Each service joins here as its feature comes.

namespace mirn {

/// Once per launcher process, on the main thread, after the main window exists. Nothing here waits on the network.
void start_background_services();

}  // namespace mirn
