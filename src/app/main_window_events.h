#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/ui_events.h"
#include "platform/window.h"

// The launcher's event loop: what the UI thread does with each event. Everything here runs on the UI thread.

namespace mirn {

/// Any window of the loop, the sign-in window included.
struct WindowResized {};

inline constexpr std::uint64_t kMainWindowId = 0;

struct CloseRequested {
  std::uint64_t window = kMainWindowId;  ///< The main window, or the sign-in window that was opened as this number.
};

/// The main window's page: its process ended or stopped answering.
struct PageFailed {
  platform::PageFailure failure = platform::PageFailure::kEnded;
};

using LoopEvent = std::variant<UiEvent, WindowResized, CloseRequested, PageFailed>;

/// `--autostart` anywhere on the command line, the program path included.
bool has_autostart_flag(const std::vector<std::string>& arguments);

/// Posts the event to the loop, for the UI thread to handle on a later turn. The sender that start-up installs.
void send_to_event_loop(UiEvent event);

/// Hands the main window to the loop and runs the loop until the window closes or `Quit` arrives, which both save the
/// placement, and then `shut_down`. A log-off or SIGTERM counts as `Quit`: `shut_down` runs before the system may end
/// the process, which then ends at once.
void run_main_window_loop(std::unique_ptr<platform::Window> window, const std::function<void()>& shut_down);

void handle_main_window_event(LoopEvent event);

}  // namespace mirn
