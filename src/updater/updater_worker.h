#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The updater process's worker: it waits for the launcher to end, checks the staged executable once more, keeps the
// running version, swaps the new one in and starts it. It reaches its window only through `send_ui_command`.

namespace mirn {

struct UpdaterRun {
  std::uint32_t wait_for_process = 0;  ///< 0: nothing to wait for.
  bool german = false;
  bool demo = false;  ///< Shows the steps and touches no file.
};

/// The second argument as an unsigned 32-bit number with an optional '+'; 0 when missing or unreadable.
std::uint32_t updater_process_id(const std::vector<std::string>& arguments);

/// The German form of a step or error text; English stays as it is.
std::string updater_texts(std::string_view text, bool german);

/// For an updater that has no window to show its work in: once the launcher has ended, starts it again without
/// applying the update, so that a start always shows a launcher.
void start_launcher_without_update(std::uint32_t wait_for_process);

/// The worker thread's body. Ends the event loop after success; after a failure the window stays for the user.
void run_updater(const UpdaterRun& run);

}  // namespace mirn
