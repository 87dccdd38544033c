#include "accounts/session_handoff.h"
#include "community/sign_in.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "game/registry.h"
#include "launch/client_settings_sync.h"
#include "launch/console_window.h"
#include "launch/exit_diagnosis.h"
#include "launch/game_watchers.h"
#include "launch/stop_game.h"
#include "launch/warm_up.h"
#include "media/instant_replay.h"
#include "mods/profile_mods.h"
#include "platform/processes.h"

namespace mirn {
namespace {

// What the record gives up once the process has ended.
struct EndedGame {
  std::shared_ptr<platform::Job> job;
  std::optional<platform::Subprocess> console;
  std::int64_t started_ms = 0;  ///< Of the launch request, by the system's time, which file times follow.
  bool stop_requested = false;
};

EndedGame release_game(const std::string& profile) {
  EndedGame ended;
  auto games = lock_game_registry();
  auto& record = game_record(*games, profile);
  record.pid = 0;
  record.cancel.cancel();
  ended.job = std::exchange(record.job, nullptr);
  ended.console = std::exchange(record.child, std::nullopt);
  ended.stop_requested = record.stop_requested;
  ended.started_ms = system_time_ms();
  if (record.started) ended.started_ms -= elapsed_since(*record.started).count();
  return ended;
}

// A stopped game's console window goes with it; otherwise it closes by itself once it has shown the end.
void settle_console_window(std::optional<platform::Subprocess> console, bool stopped) {
  if (!console || !console->process) return;
  if (!stopped) {
    // Thread bodies are copied, and a child's pipes cannot be.
    auto child = std::make_shared<platform::Subprocess>(std::move(*console));
    run_in_background([child] { wait_child_process(std::move(*child)); });
    return;
  }
  // A console that has closed by itself may have been reaped already, and its id may be another's by now.
  if (!console->process->is_running()) return;
  std::ignore = platform::kill_process_tree(console->process->id());
  console->process->wait();
}

void stamp_last_played(const std::string& profile) {
  auto settings = lock_settings();
  for (auto& candidate : settings->profiles) {
    if (candidate.id == profile) {
      candidate.last_played = unix_time_ms();
      break;
    }
  }
  std::ignore = save_config(*settings);
}

Json game_exit_event(const std::string& profile, bool crash, bool cancelled, Json diagnostic) {
  Json event = Json::object();
  event["ok"] = !crash;
  event["crash"] = crash;
  event["cancelled"] = cancelled;
  event["profile"] = profile;
  event["diagnostic"] = std::move(diagnostic);
  return event;
}

}  // namespace

void watch_game_exit(GameExitWatch watch) {
  const auto& profile = watch.profile;
  const auto waited = watch.child.process->wait_for_exit();
  // Windows gives exit codes such as 0xC0000005, which read as negative numbers; a failed wait reports -1.
  const auto code = waited ? static_cast<std::int32_t>(*waited) : -1;
  ir_stop(profile);
  auto ended = release_game(profile);
  if (ended.job) std::ignore = terminate_game_job(*ended.job);
  settle_console_window(std::move(ended.console), ended.stop_requested);

  if (watch.window_stop) watch.window_stop->send();
  if (watch.window_watcher.joinable()) watch.window_watcher.join();
  for (auto& reader : watch.output_readers) {
    if (reader.joinable()) reader.join();
  }
  const auto game_dir = instance_dir(profile);
  // A stop from the console window is the user's too.
  const bool stopped_in_console = take_console_stop(game_dir, watch.child.process->id());
  const bool cancelled = game_record(*lock_game_registry(), profile).stop_requested || stopped_in_console;
  // The game's token must not outlive it on the disk.
  remove_session_handoff(game_dir);
  stamp_last_played(profile);
  set_game_state(profile, "idle", "");
  sync_client_settings(profile);
  // The game may have left a fresh login of the client mod, and a new session makes one possible.
  community_login_in_background();

  const auto log = game_latest_log(game_dir, ended.started_ms);
  std::optional<std::string> tail;
  if (code != 0 && log) tail = read_file_tail(*log, kCrashCheckBytes);
  const bool crash = exit_is_crash(code, tail, cancelled);
  Json diagnostic;
  if (crash) {
    const auto report =
        crash_report_text(code, member(read_game_log(profile), "lines"), log ? report_log_tail(*log) : std::nullopt);
    // A mod list that cannot be read just gives no suggestions.
    auto mods = list_pack_mods(profile);
    diagnostic = crash_diagnostic(report, mods ? *mods : Json::array());
  }
  const auto line = waited ? exit_line(code) : fmt::format("Minecraft exited: {}", waited.error().text);
  log_line(line);
  emit_page_event("log", Json(line));
  emit_page_event("gameExit", game_exit_event(profile, crash, cancelled, std::move(diagnostic)));
  run_in_background(warm_up_thread);
}

}  // namespace mirn
