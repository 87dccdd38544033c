#include <algorithm>

#include "api/request.h"
#include "api/settings_restore.h"
#include "api/state_snapshot.h"
#include "base/text.h"
#include "config/brand_and_shop_files.h"
#include "config/config_json.h"
#include "config/overlay_settings.h"
#include "config/settings_backup.h"
#include "config/settings_changes.h"
#include "config/settings_form.h"
#include "config/settings_store.h"
#include "config/ui_state.h"
#include "config/unreadable_settings.h"
#include "core/main_window_state.h"
#include "core/ui_events.h"
#include "platform/shell.h"
#include "platform/window.h"

namespace mirn {
namespace {

constexpr std::size_t kMaxThemeBytes = 65'535;

Reply save_settings_request(const Arguments& arguments) {
  if (arguments.empty()) return fail("missing settings");
  return state_after(apply_settings(arguments.value(0)));
}

Result<void> set_brand_request(const Json& brand) {
  Result<void> saved;
  {
    auto settings = lock_settings();
    if (brand == "quarlix" || brand == "tesmoor") settings->brand = as_text(brand);
    saved = save_config(*settings);
    // Under the same lock, so that the file follows the setting even when the save failed.
    write_brand_file(settings->brand);
  }
  return saved;
}

Result<Json> ui_state_save_request(const Arguments& arguments) {
  if (arguments.empty()) return fail("missing ui state");
  return save_ui_state(arguments.value(0));
}

Result<Json> settings_export_request() {
  const auto file = TRY(export_settings_backup());
  std::ignore = platform::reveal_in_explorer(file);
  Json reply = Json::object();
  reply["file"] = file.text();
  return reply;
}

Result<Json> settings_import_request() {
  const auto file =
      platform::pick_file(main_window_handle(), "Restore Mirn settings", {{"Mirn settings backup (*.json)", "*.json"}});
  if (!file) return Json();
  return import_settings_backup(*file);
}

Result<void> save_theme_request(const Arguments& arguments) {
  if (arguments.empty()) {
    const auto settings = lock_settings();  // Nothing to change, but it saves as every change does.
    return save_config(*settings);
  }
  const auto& theme = arguments.value(0);
  const auto size = settings_json_text(theme, JsonLayout::kCompact).size();
  if (size > kMaxThemeBytes) return fail("the theme is too large ({} bytes, at most {})", size, kMaxThemeBytes);
  return save_theme(theme);
}

Result<void> set_zoom_request(const Json& factor) {
  const auto zoom = factor.is_number() ? as_number(factor) : 1.0;
  if (!(zoom >= 0.8 && zoom <= 1.5)) return fail("invalid size");
  TRY(set_ui_zoom(zoom));
  send_ui_command(SetZoom{zoom});
  return {};
}

// A JSON integer of 0 or more is the only kind that is read as unsigned; 60.0 and -60 are not.
bool is_whole_number_in(const Json& value, std::initializer_list<std::uint64_t> allowed) {
  return value.is_number_unsigned() && std::ranges::find(allowed, value.get<std::uint64_t>()) != allowed.end();
}

bool is_text_in(const Json& value, std::initializer_list<std::string_view> allowed) {
  return value.is_string() && std::ranges::find(allowed, as_text(value)) != allowed.end();
}

bool is_allowed_extra(std::string_view key, const Json& value) {
  if (key == "resW" || key == "resH") {
    if (!value.is_number_unsigned()) return false;
    const auto size = value.get<std::uint64_t>();
    return size == 0 || (size >= 360 && size <= 7680);
  }
  if (key == "irFps") return is_whole_number_in(value, {30, 60});
  if (key == "irSeconds") return is_whole_number_in(value, {15, 30, 60});
  if (key == "ramAuto" || key == "fullscreen" || key == "startMinimized") return value.is_boolean();
  if (key == "gcPreset") return is_text_in(value, {"g1", "zgc", "custom"});
  if (key == "priority") return is_text_in(value, {"high", "normal"});
  return false;
}

Reply set_extra_request(const std::string& key, const Json& value) {
  if (!is_allowed_extra(key, value)) return fail("invalid setting {}", key);
  return state_after(set_extra_setting(key, value));
}

// Several at once, each checked as `setExtra` checks it, under one lock: all of them are taken, or none.
Reply set_extras_request(const Json& values) {
  if (!values.is_object() || values.empty()) return fail("invalid settings");
  for (const auto& [key, value] : values.items()) {
    if (!is_allowed_extra(key, value)) return fail("invalid setting {}", key);
  }
  return state_after(set_extra_settings(values));
}

Reply save_overlay_request(const Json& value) {
  auto overlay = overlay_from_value(value);
  if (!overlay) return fail("bad overlay settings");
  sanitize_overlay_config(*overlay);
  return state_after(save_overlay_config(*overlay));
}

// The dialog is shown before the lock is taken: the player may take their time.
Result<std::string> pick_jar_request() {
  const auto jar = platform::pick_file(main_window_handle(), "Mirn Client jar", {{"Minecraft mod (*.jar)", "*.jar"}});
  if (!jar) return std::string();
  TRY(set_mod_jar_path(jar->text()));
  return jar->text();
}

// Once a start: the settings file could not be read, the launcher runs on defaults, and this is the copy of it.
Json unreadable_settings_request() {
  // The load makes the copy, and the page may ask before anything else has read the settings.
  std::ignore = settings_snapshot();
  const auto copy = take_unreadable_settings_copy();
  if (!copy) return Json();
  return Json{{"name", copy->name()}, {"folder", copy->parent().text()}};
}

}  // namespace

RequestTable settings_requests() {
  return {
      {"state", build_state_snapshot},
      {"saveSettings", save_settings_request, kSettingsLane},
      {"setBrand", set_brand_request, kSettingsLane},
      {"uiStateSave", ui_state_save_request, {"uiState"}},
      {"settingsExport", settings_export_request},
      {"settingsImport", settings_import_request},
      {"saveTheme", save_theme_request, kSettingsLane},
      {"setLegacyPalette", [](const std::string& palette) { return set_legacy_palette(palette); }, kSettingsLane},
      {"setZoom", set_zoom_request, kSettingsLane},
      {"setExtra", set_extra_request, kSettingsLane},
      {"setExtras", set_extras_request, kSettingsLane},
      {"updateSkipClear", [] { return clear_update_skip(); }, kSettingsLane},
      {"saveOverlay", save_overlay_request, kSettingsLane},
      {"pickJar", pick_jar_request},
      {"unreadableSettings", unreadable_settings_request},
  };
}

}  // namespace mirn
