/*
 * Derives the launcher's folders from environment variables and turns ids into names fit for a
 * folder. The named folders hang below data_dir, which hangs below base_dir, so a change to either
 * moves them all.
 */
#include "core/paths.h"

#include "base/text.h"
#include "platform/environment.h"

namespace mirn {

Path base_dir() {
  using platform::environment_variable;
  // An empty APPDATA counts as unset.
  if (const auto roaming = environment_variable("APPDATA"); roaming && !roaming->empty()) return Path(*roaming);
  if (const auto profile = environment_variable("USERPROFILE")) return Path(*profile);
  return Path(environment_variable("HOME").value_or(""));
}

Path data_dir() { return base_dir() / ".quarlix-launcher"; }
Path logs_dir() { return data_dir() / "logs"; }
Path assets_dir() { return data_dir() / "assets"; }
Path runtime_dir() { return data_dir() / "runtime"; }
Path versions_dir() { return data_dir() / "versions"; }
Path libraries_dir() { return data_dir() / "libraries"; }
Path instances_dir() { return data_dir() / "instances"; }

Path instance_dir(std::string_view profile_id) { return instances_dir() / id_as_file_name(profile_id); }

std::string sanitize_id(std::string_view id) {
  if (id.empty()) return "profile";
  std::string name;
  for (const auto c : to_chars(id)) {
    // The range check comes before the cast, which would otherwise cut U+0141 down to 0x41 and
    // pass it off as 'A'.
    const bool kept = c == '-' || (c < 0x80 && is_ascii_alphanumeric(static_cast<char>(c)));
    name += kept ? static_cast<char>(c) : '_';
  }
  return name;
}

FileName id_as_file_name(std::string_view id) {
  const auto sanitized = sanitize_id(id);
  const auto name = FileName::check(sanitized);
  return name ? *name : FileName::check(sanitized + '_').value();
}

}  // namespace mirn
