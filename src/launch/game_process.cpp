/*
 * Builds the Java command line of a prepared game, starts the process and hands it to the threads
 * that watch it. start_game_process enters the process in the game registry under its lock,
 * because a stop can come from another thread at any moment. start_game then starts the session
 * watchers and the console window, and hand_to_watchers adds the output readers and the window
 * watcher. The exit watcher comes last and takes ownership of the child and these threads, which
 * it joins once the game has ended.
 */
#include "accounts/session_handoff.h"
#include "base/text.h"
#include "core/cancel.h"
#include "core/files.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/system_info.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "game/registry.h"
#include "game/status.h"
#include "launch/command_line.h"
#include "launch/console_window.h"
#include "launch/direct_stages.h"
#include "launch/game_start.h"
#include "launch/game_watchers.h"
#include "platform/desktop.h"

namespace mirn {
namespace {

// start_game_process compares the start of the spawn error with this text and passes a match on
// unchanged; other errors get "could not start Java: " in front. The wording must stay equal to
// that of the platform code.
constexpr std::string_view kJobFailure = "could not protect the game process group";

// Both streams are pipes, so something must keep reading them: a full pipe would block the game at
// its next write. The readers of hand_to_watchers do this.
platform::Command game_command(const PreparedGame& game, std::vector<std::string> arguments) {
  return {
      .program = game.java,
      .arguments = std::move(arguments),
      .directory = game.instance,
      .output = platform::Stream::kPipe,
      .error = platform::Stream::kPipe,
      .priority = extra_string(game.settings, "priority") == "high" ? platform::Priority::kAboveNormal
                                                                    : platform::Priority::kNormal,
      // A stop ends the whole tree; closing the launcher does not.
      .job = platform::JobMode::kOutlivesLauncher,
  };
}

// Waits after the termination, so the process has ended by the time the start reports that it was
// cancelled.
void end_unwanted(const platform::Subprocess& child) {
  std::ignore = child.job->terminate();
  child.process->wait();
}

/// Starts Java unless a stop came first. The process is created outside the registry lock; a stop that arrives
/// meanwhile finds no process yet, so the start looks again and ends the game itself.
Result<platform::Subprocess> start_game_process(const std::string& profile, const platform::Command& command) {
  // The registry guard is a temporary that ends with this condition, so the lock is free again
  // while the process is created.
  if (game_record(*lock_game_registry(), profile).stop_requested) return cancelled();
  auto child = platform::spawn(command);
  if (!child) {
    const auto& text = child.error().text;
    return fail("{}{}", text.starts_with(kJobFailure) ? "" : "could not start Java: ", text);
  }
  {
    auto games = lock_game_registry();
    auto& record = game_record(*games, profile);
    // The test and the entry of job and pid share one lock. A stop has either set stop_requested
    // by now and is seen here, or it comes later and finds the process in the record.
    if (!record.stop_requested) {
      record.job = child->job;
      record.pid = child->process->id();
      record.mode = "direct";
      return std::move(*child);
    }
  }
  // Runs after the block has released the registry, since waiting for the process under that lock
  // would hold up other users of it.
  end_unwanted(*child);
  return cancelled();
}

void start_output_reader(std::vector<std::jthread>& readers, const std::string& profile, platform::File& stream,
                         const GameLogSlot& log, const std::string& access_token) {
  if (!stream) return;
  // Copies of the thread body share this one pipe, which cannot be copied itself. The body
  // captures the profile and the token by value because it runs on after this call returns.
  auto pipe = std::make_shared<platform::File>(std::move(stream));
  auto reader = start_thread(
      [profile, pipe, log, access_token] { read_game_output(profile, std::move(*pipe), log, access_token); });
  if (reader) {
    readers.push_back(std::move(*reader));
  } else {
    log_line("could not read the output of Minecraft: {}", reader.error().text);
  }
}

void hand_to_watchers(const std::string& profile, platform::Subprocess child, const std::string& access_token) {
  // Has to come before the readers start: time_game_load measures from this instant, and would
  // otherwise find none or that of the previous start.
  record_start_instant(profile);
  // Both readers write to one file behind one lock, so a batch from one stream is not split by the
  // other. If the file could not be opened the slot is empty, and the lines still reach the game's
  // record.
  const auto log = std::make_shared<Guarded<std::optional<platform::File>>>(game_log_file(profile));
  std::vector<std::jthread> readers;
  start_output_reader(readers, profile, child.output, log, access_token);
  start_output_reader(readers, profile, child.error, log, access_token);

  auto window_stop = std::make_shared<LoadedSignal>();
  auto window_watcher = start_thread([window_stop, profile] { watch_game_window(window_stop, profile); });
  if (!window_watcher) log_line("could not watch the window of Minecraft: {}", window_watcher.error().text);
  // A watcher that failed to start is replaced by an empty jthread, which is not joinable, and
  // watch_game_exit tests for that before it joins.
  auto watch = std::make_shared<GameExitWatch>(
      GameExitWatch{profile, std::move(child), std::move(window_stop),
                    window_watcher ? std::move(*window_watcher) : std::jthread(), std::move(readers)});
  run_in_background([watch] { watch_game_exit(std::move(*watch)); });
}

}  // namespace

unsigned game_java_major(const PreparedGame& game) {
  // The release file is consulted only when the game runs on the Java named in the settings;
  // otherwise the major version the base version requires is taken.
  if (game.java != Path(game.settings.java_path)) return required_java_major(game.base);
  // For a program at jdk/bin/java this is jdk/release. A file that cannot be read gives 0, which
  // falls back to the required version below.
  const auto release = read_file(game.java.parent().parent() / "release");
  const auto major = release ? java_major_from_release(*release) : 0;
  return major != 0 ? major : required_java_major(game.base);
}

Result<std::vector<std::string>> game_command_line(const Profile& profile, const PreparedGame& game,
                                                   const GameFiles& files, const platform::GameTarget& target) {
  // Holds pointers into profile and game, so it must not outlive this call.
  GameArguments arguments{
      .profile = &profile,
      .settings = &game.settings,
      .base = &game.base,
      .loader = &game.loader,
      .launch_version_id = game.launch_version_id,
      .player_name = game.account.name,
      .uuid = game.account.uuid,
      .xuid = game.account.xuid,
      .access_token = game.account.access_token,
      .game_directory = game.instance,
      .assets_root = assets_dir(),
      .game_assets = files.game_assets,
      .asset_index = files.asset_index,
      .natives_directory = files.natives,
      .libraries_directory = libraries_dir(),
      .class_path = files.class_path,
      .join = game.join,
      .java_major = game_java_major(game),
      .physical_memory = platform::memory_status().total_bytes,
  };
  if (has_vulnerable_logger(files.libraries)) {
    // Without our configuration a chat message could run code in the game.
    arguments.logging_configuration = TRY(provide_logging_configuration().map_error(prefixed("logging: ")));
    arguments.vulnerable_logger = true;
  }
  return build_game_command_line(arguments, target);
}

Result<void> start_game(const Profile& profile, const PreparedGame& game, std::vector<std::string> arguments) {
  log_timing(profile.id, "game files", game.files_start);
  emit_status("Starting Minecraft", 1, 1);
  const auto command = game_command(game, std::move(arguments));
  TRY(check_cancelled());
  auto child = TRY(start_game_process(profile.id, command));
  const auto pid = child.process->id();

  note_started_client_mod(profile);
  const auto session = start_session_watchers({game_cancel_token(profile.id), game.account.expires_at,
                                               game.account.access_token, game.instance, game.account.uuid});
  // The game already runs at this point, so a failure here is logged and does not fail the start.
  if (!session) log_line("could not watch the game's session: {}", session.error().text);
  platform::allow_foreground_change();
  log_and_show(fmt::format("Minecraft started (PID {})", pid));
  // Attached before the exit watcher exists: watch_game_exit takes the console out of the record
  // once, and would miss one that came after a game that died at once.
  attach_game_process(profile.id, spawn_console_window(profile.id, pid, static_cast<std::uint64_t>(system_time_ms())));
  hand_to_watchers(profile.id, std::move(child), game.account.access_token);
  return {};
}

}  // namespace mirn
