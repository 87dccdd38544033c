#include "config/ui_state.h"

#include "base/text.h"
#include "core/files.h"
#include "core/paths.h"

namespace mirn {
namespace {

constexpr std::size_t kMostValueBytes = 65'536;

// The page keeps other entries too, such as those of its libraries; only ours are restored.
bool is_launcher_key(std::string_view key) {
  if (key == "mirn.splash") return false;  // The splash shows once per start, never restored.
  return key.starts_with("mirn.") || key.starts_with("quarlix.") || key.starts_with("quarlix-");
}

}  // namespace

Path ui_state_path() { return data_dir() / "ui-state.json"; }

Result<Json> save_ui_state(const Json& value) {
  if (!value.is_object()) return fail("ui state: object expected");
  Json kept = Json::object();
  for (const auto& [key, entry] : value.items()) {
    if (!entry.is_string() || entry.get_ref<const std::string&>().size() > kMostValueBytes) continue;
    if (is_launcher_key(key)) kept[key] = entry;
  }
  TRY(write_file_atomic(ui_state_path(), kept).map_error(prefixed("ui state: ")));
  return true;
}

bool ui_language_is_german() {
  const auto text = read_file(ui_state_path());
  const auto state = text && is_valid_utf8(*text) ? parse_json(*text) : Result<Json>(Json());
  return state && state->is_object() && member(*state, "quarlix.lang") == Json("de");
}

}  // namespace mirn
