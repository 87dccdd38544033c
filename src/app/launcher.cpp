#include "app/launcher.h"

#include <stdexcept>

#include "app/background_services.h"
#include "app/crash_marker.h"
#include "app/launcher_settings.h"
#include "app/main_window.h"
#include "app/main_window_events.h"
#include "app/single_instance.h"
#include "core/crash_reports.h"
#include "core/deployment.h"
#include "core/files.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "core/version.h"
#include "hosting/running_servers.h"
#include "launch/official_launch.h"
#include "media/instant_replay.h"
#include "media/media_watch.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/window.h"
#include "server/embedded_files.h"
#include "server/ui_server.h"
#include "updater/embedded_setup.h"
#include "updater/staged_update.h"

namespace mirn {
namespace {

constexpr auto kReadyFallback = 3s;

void keep_previous_log() {
  std::ignore = create_directories(logs_dir());
  const auto log = logs_dir() / "launcher.log";
  if (path_exists(log)) std::ignore = platform::rename_replacing(log, logs_dir() / "launcher-prev.log");
}

void report_unusable_deployment() {
  const auto& deployment = load_deployment();
  if (deployment) return;
  log_line("{}", deployment.error());
  platform::show_error_box(deployment.error().text);
}

std::uint16_t start_local_ui_server() {
  auto port = start_ui_server();
  // Without a port there is no page to show: an unexpected failure of the process.
  if (!port) throw std::runtime_error(port.error().text);
  return *port;
}

// Shows the window even when the page never reports that it is ready.
void show_window_fallback() {
  sleep_for(kReadyFallback);
  send_ui_command(WindowCommand{"ready", 0});
}

// Long enough for a save that has just begun to finish, so that its segments are not deleted under it.
constexpr Milliseconds kRecorderCleanUpLimit{10'000};

void shut_down(std::int64_t started_ms) {
  // The recorders clean up on their own threads while the servers are asked to stop.
  ir_stop_all();
  stop_all_hosted_servers();
  await_ir_cleanup(kRecorderCleanUpLimit);
  remove_crash_marker(started_ms);
}

}  // namespace

// The installed copy, the executable's name and a waiting update come before anything else; each may end this
// process in favour of another. A waiting update is taken only while no other launcher runs.
bool hand_over_at_start() {
  const auto& arguments = platform::command_line();
  if (run_installed_copy_step()) return true;
  const bool renamed = arguments.size() > 1 && arguments[1] == "--renamed";
  if (migrate_exe_name() && !renamed) return true;
  // The updater would close the running launcher, and its servers and recordings with it, without asking. The
  // running one keeps the update for its own restart.
  if (another_launcher_runs()) return false;
  return hand_staged_update_to_updater(arguments);
}

void run_launcher() {
  if (hand_over_at_start()) return;
  const auto instance = claim_single_instance();
  if (instance == Instance::kSameVersionRuns) return;
  keep_previous_log();
  // The other launcher still runs, so the marker that it wrote is no sign of a crash.
  if (instance != Instance::kOtherVersionStays) report_unclean_exit();
  const auto started_ms = write_crash_marker();
  prune_crash_reports();
  open_log_file(logs_dir() / "launcher.log");
  install_crash_hook();
  report_unusable_deployment();

  load_and_normalise_settings();
  if (const auto mark = find_embedded_file("brand/mirn-mark-64.png")) set_official_profile_icon(mark->data);
  const auto port = start_local_ui_server();
  run_in_background(watch_media_folders);
  const auto look = window_look();
  install_ui_sender(send_to_event_loop);
  auto window = open_main_window(port, look);
  if (!window) return;
  log_line("Mirn Client {} started", launcher_version());
  start_background_services();
  run_in_background(show_window_fallback);
  run_main_window_loop(std::move(window), [started_ms] { shut_down(started_ms); });
}

}  // namespace mirn
