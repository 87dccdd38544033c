/*
 * Merges option changes into a profile's options.txt, which holds one "key:value" line per option.
 * apply_options checks its input, reads the file and replaces it with the text from merge_options.
 * That function walks the old lines first, so their order and the untouched options survive, and
 * then appends the options the file lacked.
 */
#include "launch/game_options.h"

#include <algorithm>
#include <set>

#include "base/text.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/paths.h"

namespace mirn {
namespace {

bool appendable_key(std::string_view key) {
  // A ':' is refused as well: a key "a:b" would be read back as "a", because merge_options cuts at
  // the first ':'.
  return !key.empty() && std::ranges::all_of(key, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
  });
}

bool profile_exists(std::string_view id) {
  const auto settings = lock_settings();
  return find_profile(*settings, id) != nullptr;
}

}  // namespace

std::string option_value_text(const Json& value) {
  // A string goes in bare, en_us rather than "en_us" in quotes, while a number or a boolean keeps
  // its JSON form.
  if (!value.is_string()) return to_json_text(value);
  auto text = value.get<std::string>();
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  return text;
}

std::string merge_options(std::string_view file, const Json& options) {
  std::string merged;
  std::set<std::string, std::less<>> written;
  for (const auto line : split_lines(file)) {
    // A line without ':' counts as a key in full, since substr with npos takes the whole line.
    const auto key = line.substr(0, line.find(':'));
    if (const auto found = options.find(std::string(key)); found != options.end()) {
      merged += fmt::format("{}:{}\n", key, option_value_text(*found));
      // A key that stands on two lines gets the new value on both; the set only keeps it from
      // being appended again.
      written.emplace(key);
    } else {
      merged += line;
      merged += '\n';
    }
  }
  for (const auto& [key, value] : options.items()) {
    if (written.contains(key) || !appendable_key(key)) continue;
    merged += fmt::format("{}:{}\n", key, option_value_text(value));
  }
  if (merged.empty()) merged = "\n";
  return merged;
}

Result<void> apply_options(const std::string& profile_id, const Json& options) {
  if (!options.is_object()) return fail("missing options");
  // Checked before the folder is created, so an unknown id leaves nothing on the disk.
  if (!profile_exists(profile_id)) return fail("unknown profile");
  const auto instance = instance_dir(profile_id);
  TRY(create_directories(instance));
  const auto file = instance / "options.txt";
  auto current = read_file(file);
  // Only a missing file starts empty: dropping the player's other options would be worse than failing.
  if (!current && current.error().cause != Cause::kNotFound) return Failure(std::move(current.error()));
  return replace_file(file, merge_options(current.value_or(std::string()), options));
}

}  // namespace mirn
