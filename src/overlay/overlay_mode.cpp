/*
 * Starts the overlay as a second process of the same program and runs it there. The launcher's
 * loop spawns it, and the new process holds a named mutex while it runs, which is how the loop
 * knows not to start another.
 */
#include "overlay/overlay_mode.h"

#include "config/settings_store.h"
#include "core/threads.h"
#include "launch/bedrock.h"
#include "launch/game_watchers.h"
#include "overlay/layout.h"
#include "overlay/shared.h"
#include "overlay/status.h"
#include "overlay/tick.h"
#include "platform/clock.h"
#include "platform/named_mutex.h"
#include "platform/overlay_window.h"
#include "platform/subprocess.h"

namespace mirn {
namespace {

// Its existence tells the launcher that an overlay runs.
constexpr std::string_view kOverlayMutex = "Local\\QuarlixOverlay";

bool overlay_wanted() {
  const auto settings = lock_settings();
  return settings->overlay.enabled;
}

void start_overlay_process() {
  const auto program = platform::executable_path();
  if (!program) return;
  auto child = platform::spawn({.program = *program, .arguments = {"--overlay"}});
  if (!child) return;
  // The shared pointer makes the lambda copyable although it owns the child.
  auto shared = std::make_shared<platform::Subprocess>(std::move(*child));
  std::ignore = start_detached([shared] { wait_child_process(std::move(*shared)); });
}

}  // namespace

void run_overlay() {
  const platform::NamedMutex running(kOverlayMutex);
  if (!running.held()) return;
  auto settings = load_overlay_settings();
  // Published before the window state reads them back through `overlay_settings`.
  set_overlay_settings(settings.settings);
  auto window = platform::create_overlay_window();
  if (!window) return;
  // Without a known start time of the game, the session counts from now.
  OverlayWindowState state(**window, find_bedrock_process, overlay_settings(), load_overlay_layout(),
                           bedrock_process_start().value_or(unix_time_ms()));
  OverlayController controller(state);
  (*window)->start(controller);
  // Must come before the message loop, which occupies this thread.
  if (!start_detached([modified = settings.modified] { overlay_status_loop(modified); })) return;
  (*window)->run_message_loop();
}

void watch_bedrock_for_overlay() {
  for (;;) {
    // Sleeping first keeps each `continue` from becoming a busy loop.
    sleep_for(3s);
    if (!overlay_wanted() || platform::NamedMutex::exists(kOverlayMutex)) continue;
    if (find_bedrock_process().empty()) continue;
    start_overlay_process();
  }
}

}  // namespace mirn
