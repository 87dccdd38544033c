#include <array>
#include <optional>

#include "api/request.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/paths.h"
#include "game/registry.h"
#include "platform/shell.h"

namespace mirn {
namespace {

// The folders of an instance that the page offers; any other name opens the instance itself.
std::optional<Path> instance_sub_folder(const Path& instance, std::string_view name) {
  static constexpr std::array<FixedName, 5> kOffered = {"mods", "saves", "shaderpacks", "screenshots", "resourcepacks"};
  for (const auto offered : kOffered) {
    if (offered.text == name) return instance / offered;
  }
  return std::nullopt;
}

bool profile_exists(std::string_view profile_id) {
  const auto settings = lock_settings();
  return find_profile(*settings, profile_id) != nullptr;
}

// A folder that cannot be created may still be opened by the desktop, which then says what is wrong.
Result<void> open_folder(const Path& folder) {
  std::ignore = create_directories(folder);
  return platform::open_in_explorer(folder);
}

Result<void> open_folder_request(const std::string& target, const std::string& sub_folder) {
  if (target.empty() || target == "data") return open_folder(data_dir());
  if (!profile_exists(target)) return fail("unknown profile");
  const auto instance = instance_dir(target);
  return open_folder(instance_sub_folder(instance, sub_folder).value_or(instance));
}

// Without a profile named, the running game's, else the last launched one's, else the selected one's: the player
// asks while it plays or just after it ended, maybe with another profile selected since.
Result<void> open_game_logs_request(const std::string& profile_id) {
  auto id = profile_id;
  if (id.empty()) id = current_game_profile();
  if (id.empty()) id = settings_snapshot().selected_profile;
  if (!profile_exists(id)) return fail("no profile");
  return open_folder(instance_dir(id) / "logs");
}

}  // namespace

RequestTable folder_requests() {
  return {
      {"openFolder", open_folder_request},
      {"openGameLogs", open_game_logs_request},
  };
}

}  // namespace mirn
