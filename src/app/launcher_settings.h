#pragma once

#include <string>

#include "base/json.h"

// The few settings that start-up and the event loop read, taken through the settings store.

namespace mirn {

/// Loads config.json on the first use of the settings lock, then writes it back at once in its normalised form.
/// A failed save is ignored.
void load_and_normalise_settings();

/// What the main window takes from the settings at start, as stored.
struct WindowLook {
  std::string window_frame;
  Json ui_zoom;
};

WindowLook window_look();

/// The extra setting `startMinimized` as stored; null when there is none.
Json start_minimized_setting();

}  // namespace mirn
