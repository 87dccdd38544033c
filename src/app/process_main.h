#pragma once

#include <string>
#include <vector>

namespace mirn {

enum class Mode { kLauncher, kConsole, kOverlay, kUpdater, kUpdaterDemo };

/// By the first argument alone, compared exactly; anything unknown is the launcher.
Mode choose_mode(const std::vector<std::string>& arguments);

/// The process's entry, in every mode. It reads the command line itself; what returns ends the process with code 0.
void process_main();

}  // namespace mirn
