/*
 * Loads and rewrites the settings at start, and gives the window code the few values it needs.
 */
#include "app/launcher_settings.h"

#include "config/extra.h"
#include "config/settings_store.h"

namespace mirn {

void load_and_normalise_settings() {
  { const auto loaded = lock_settings(); }
  // The first lock ended with its block, so this one is not requested while that is still held.
  const auto settings = lock_settings();
  std::ignore = save_config(*settings);
}

WindowLook window_look() {
  const auto config = settings_snapshot();
  return {config.window_frame, extra_setting(config, "uiZoom")};
}

Json start_minimized_setting() { return extra_setting(*lock_settings(), "startMinimized"); }

}  // namespace mirn
