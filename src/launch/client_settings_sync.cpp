/*
 * Copies the online status and the Discord switch from the mod's JSON file into the launcher's
 * settings, then tells the page what changed. The file's modification time is compared with each
 * setting's own stamp, so one may be taken and the other left.
 */
#include "launch/client_settings_sync.h"

#include <optional>
#include <string_view>

#include "config/settings_store.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/ui_events.h"
#include "launch/client_files.h"
#include "platform/files.h"

namespace mirn {

void sync_client_settings(const std::string& profile) {
  const auto path = instance_dir(profile) / "config" / "quarlixclient.json";
  const auto info = platform::file_info(path);
  if (!info) return;
  const auto changed_at = std::max<std::int64_t>(info->modified_ms(), 0);
  const auto document = read_json_file(path);
  if (!document) return;
  std::optional<std::string> status;
  if (const auto& value = member(*document, "onlineStatus"); value.is_string()) status = value.get<std::string>();
  std::optional<bool> discord;
  if (const auto& value = member(*document, "discordRpc"); value.is_boolean()) discord = value.get<bool>();

  std::vector<Json> changes;
  {
    auto settings = lock_settings();
    // A status that normalizing would alter is unknown and is skipped, not stored as "ONLINE".
    if (status && normalize_online_status(*status) == *status && changed_at > settings->status_changed &&
        *status != normalize_online_status(settings->online_status)) {
      settings->online_status = *status;
      // Storing the file's time, not the current one, makes the same file no longer newer on the
      // next run.
      settings->status_changed = changed_at;
      changes.push_back(Json{{"onlineStatus", *status}});
    }
    // The file says whether Discord is on, the launcher whether it is off: equal values disagree.
    if (discord && changed_at > settings->discord_changed && *discord == settings->no_discord) {
      settings->no_discord = !*discord;
      settings->discord_changed = changed_at;
      changes.push_back(Json{{"noDiscord", settings->no_discord}});
    }
    std::ignore = save_config(*settings);
  }
  // Sent after the settings lock is released.
  for (const auto& change : changes) emit_page_event("settingsChanged", change);
}

}  // namespace mirn
