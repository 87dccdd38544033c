#include "app/process_main.h"

#include <array>
#include <utility>

#include "app/console_mode.h"
#include "app/launcher.h"
#include "app/updater_mode.h"
#include "core/perf.h"
#include "core/threads.h"
#include "overlay/overlay_mode.h"
#include "platform/environment.h"

namespace mirn {

Mode choose_mode(const std::vector<std::string>& arguments) {
  static constexpr auto kModes = std::to_array<std::pair<std::string_view, Mode>>({
      {"--updater-demo", Mode::kUpdaterDemo},
      {"--console", Mode::kConsole},
      {"--updater", Mode::kUpdater},
      {"--overlay", Mode::kOverlay},
  });
  if (arguments.size() < 2) return Mode::kLauncher;
  for (const auto& [flag, mode] : kModes) {
    if (arguments[1] == flag) return mode;
  }
  return Mode::kLauncher;
}

void process_main() {
  set_process_start_instant(steady_now());
  // WebView2 takes its first background colour, ARGB, from here, before the page paints.
  platform::set_environment_variable("WEBVIEW2_DEFAULT_BACKGROUND_COLOR", "FF0B0B0D");
  const auto& arguments = platform::command_line();
  platform::prepare_process("Quarlix.MirnClient");

  switch (choose_mode(arguments)) {
    case Mode::kLauncher:
      run_guarded(run_launcher);
      return;
    case Mode::kUpdater:
    case Mode::kUpdaterDemo:
      run_guarded([&] { run_updater_mode(choose_mode(arguments) == Mode::kUpdaterDemo); });
      return;
    case Mode::kConsole:
      run_guarded(run_console_window);
      return;
    case Mode::kOverlay:
      // Without the guard: the overlay writes no log and leaves no crash report.
      run_overlay();
      return;
    default:
      return;
  }
}

}  // namespace mirn
