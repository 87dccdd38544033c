/*
 * Builds small JSON and properties texts and writes them into an instance's "config" and "quarlix"
 * folders for the client mod. The value builders decide what a file holds, and two of them return
 * nothing when there is nothing to say; the write functions call them and touch the disk. Failures
 * under "config" are dropped, while `write_start_action` hands its errors back to the caller.
 */
#include "launch/client_files.h"

#include <array>

#include "base/text.h"
#include "core/files.h"
#include "platform/clock.h"

namespace mirn {

std::string normalize_online_status(std::string_view status) {
  static constexpr std::array<std::string_view, 4> kKnown = {"ONLINE", "AFK", "DO_NOT_DISTURB", "OFFLINE"};
  for (const auto known : kKnown) {
    // The comparison is exact, so "afk" in lower case becomes "ONLINE".
    if (status == known) return std::string(known);
  }
  return "ONLINE";
}

std::optional<Json> client_sync_value(const Config& config) {
  // A stamp of 0 means never changed, which keeps a mere default from being passed on as the
  // player's choice.
  if (config.discord_changed == 0 && config.status_changed == 0) return std::nullopt;
  Json sync = Json::object();
  if (config.discord_changed != 0) {
    sync["discordRpc"] = !config.no_discord;
    sync["changed"] = config.discord_changed;
  }
  if (config.status_changed != 0) {
    sync["onlineStatus"] = normalize_online_status(config.online_status);
    sync["statusChanged"] = config.status_changed;
  }
  return sync;
}

Json client_profile_value(std::string_view name) { return Json{{"name", std::string(trim(name))}}; }

std::optional<Json> start_action_value(const LaunchRequest& request, std::int64_t now_ms) {
  // One filled field is enough; the others then go out as empty strings.
  if (request.action.empty() && request.join.empty() && request.queue_mode.empty()) return std::nullopt;
  Json action = Json::object();
  action["action"] = request.action;
  action["join"] = request.join;
  action["queueMode"] = request.queue_mode;
  action["created"] = now_ms;
  return action;
}

std::string console_switch_text(std::string_view title) {
  return fmt::format("#{} - turned off by Mirn Client (it has its own console)\r\nautostart=false\r\n", title);
}

void write_client_files(const Path& instance, const Profile& profile, const Config& config) {
  const auto folder = instance / "config";
  std::ignore = create_directories(folder);
  std::ignore = write_file(folder / "quarlix-launcher-managed", "1");
  // Without a value, a sync file from an earlier start stays as it is.
  if (const auto sync = client_sync_value(config)) {
    std::ignore = write_file(folder / "quarlix-launcher-sync.json", to_json_text(*sync));
  }
  // The folder may have gone since; the name is written only into one that exists.
  if (create_directories(folder)) {
    std::ignore =
        write_file(folder / "quarlix-launcher-profile.json", to_json_text(client_profile_value(profile.name)));
  }
}

void write_console_switches(const Path& instance) {
  const auto folder = instance / "config";
  std::ignore = create_directories(folder);
  std::ignore = write_file(folder / "quarlix-console.properties", console_switch_text("Quarlix Console"));
  std::ignore = create_directories(folder);
  std::ignore = write_file(folder / "quarlix-launcher.properties", console_switch_text("Quarlix Launcher"));
}

Result<void> write_start_action(const Path& instance, const LaunchRequest& request) {
  const auto folder = instance / "quarlix";
  const auto file = folder / "launcher-action.json";
  const auto action = start_action_value(request, unix_time_ms());
  if (!action) {
    // An action left by an earlier launch must not remain beside a launch that carries none.
    std::ignore = remove_file_if_present(file);
    return {};
  }
  TRY(create_directories(folder));
  return write_file(file, to_json_text(*action));
}

}  // namespace mirn
