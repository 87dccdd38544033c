#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "base/path.h"

// Where the three widgets stand: the top-left corner of each as fractions of the game's client area, so that the
// positions survive a change of window size. Kept in overlay-layout.json; overlay-edit.flag asks for edit mode.

namespace mirn {

using OverlayLayout = std::map<std::string, std::array<double, 2>, std::less<>>;

Path overlay_layout_path();
Path overlay_edit_flag_path();

/// keys on the left edge, info at the top left, notes at the top right of the middle.
OverlayLayout default_overlay_layout();

/// The defaults, with each known widget of `text` whose two numbers lie within 0 to 1. Any other shape of file
/// gives the defaults alone.
OverlayLayout parse_overlay_layout(std::string_view text);

/// The file read by `parse_overlay_layout`; the defaults when it cannot be read.
OverlayLayout load_overlay_layout();

/// Compact, keys sorted, numbers in their shortest exact form: the file's text.
std::string overlay_layout_text(const OverlayLayout& layout);

/// Written in place; a failure only loses the positions when the overlay ends.
void save_overlay_layout(const OverlayLayout& layout);

}  // namespace mirn
