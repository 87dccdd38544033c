/*
 * Turns widget positions into JSON text and back, starting from built-in defaults so that a caller
 * gets a usable layout even without a file. Loading reads the file and hands its text to the
 * parser, and saving writes the text made from the map.
 */
#include "overlay/layout.h"

#include "base/json.h"
#include "core/files.h"
#include "core/paths.h"

namespace mirn {

Path overlay_layout_path() { return data_dir() / "overlay-layout.json"; }
Path overlay_edit_flag_path() { return data_dir() / "overlay-edit.flag"; }

OverlayLayout default_overlay_layout() {
  return {{"keys", {0.015, 0.6}}, {"info", {0.012, 0.015}}, {"notes", {0.7, 0.015}}};
}

OverlayLayout parse_overlay_layout(std::string_view text) {
  auto layout = default_overlay_layout();
  const auto value = parse_json(text);
  if (!value || !value->is_object()) return layout;
  // All entries are checked before one is applied, unknown names included, so a single malformed
  // entry cannot leave a half-applied layout.
  for (const auto& [name, position] : value->items()) {
    if (!position.is_array() || position.size() != 2 || !position[0].is_number() || !position[1].is_number()) {
      return default_overlay_layout();
    }
  }
  for (const auto& [name, position] : value->items()) {
    const std::array<double, 2> fractions{position[0].get<double>(), position[1].get<double>()};
    const bool in_range = fractions[0] >= 0 && fractions[0] <= 1 && fractions[1] >= 0 && fractions[1] <= 1;
    // An out-of-range pair costs only that widget its saved place. Unknown names are skipped, so
    // the result holds just the default widgets.
    if (const auto known = layout.find(name); known != layout.end() && in_range) known->second = fractions;
  }
  return layout;
}

OverlayLayout load_overlay_layout() {
  const auto text = read_file(overlay_layout_path());
  return text ? parse_overlay_layout(*text) : default_overlay_layout();
}

std::string overlay_layout_text(const OverlayLayout& layout) {
  Json object = Json::object();
  for (const auto& [name, position] : layout) object[name] = {position[0], position[1]};
  return to_json_text(object);
}

void save_overlay_layout(const OverlayLayout& layout) {
  std::ignore = write_file(overlay_layout_path(), overlay_layout_text(layout));
}

}  // namespace mirn
