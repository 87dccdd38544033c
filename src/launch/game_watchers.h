#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/guarded.h"
#include "game/loaded_signal.h"
#include "platform/files.h"
#include "platform/subprocess.h"

namespace mirn {

/// The launcher's copy of one start's output, or nothing when it could not be opened; both output readers write it.
using GameLogSlot = std::shared_ptr<Guarded<std::optional<platform::File>>>;

/// The one line handler for a game's log: the game's own lines, the launcher's "[Launcher] " lines about it and, in
/// the console process, the lines of its `latest.log`. Keeps the last lines in the game's record and forwards them
/// to the page in batches. Any thread; an empty list does nothing.
void process_game_lines(const std::string& profile, std::vector<std::string> lines);

/// On by default. The console process turns it off: it holds a settings copy from its start, which recording a
/// joined server would save over newer ones.
void set_joined_server_recording(bool on);

/// A game's line as the launcher keeps, shows and copies it: valid UTF-8, without its line end, without `secret`
/// (this launch's token, or empty) and without the session that old versions print.
std::string clean_game_line(std::string_view bytes, std::string_view secret);
/// A whole log, or its end, without the session that old versions print; every other byte stays as it was.
std::string without_game_sessions(std::string_view log);

/// Thread body: reads one output stream of the game until it ends, and closes it. `access_token` is this launch's
/// token, which never reaches a log or the page: old versions print it. Empty for none.
void read_game_output(const std::string& profile, platform::File stream, const GameLogSlot& log,
                      const std::string& access_token);

/// Thread body: turns "starting" into "running" once the game's window shows. The exit watcher sends on `stop`
/// after the game has ended.
void watch_game_window(const std::shared_ptr<LoadedSignal>& stop, const std::string& profile);

/// What the exit watcher takes over from the launch once the game runs.
struct GameExitWatch {
  std::string profile;
  platform::Subprocess child;  ///< Without its pipes: the output readers own those.
  std::shared_ptr<LoadedSignal> window_stop;
  /// Joined before the game goes idle, so that it cannot bring back a game that has ended.
  std::jthread window_watcher;
  std::vector<std::jthread> output_readers;
};

/// Thread body: waits for the game to end, tells a crash from a clean exit and settles the game's state.
void watch_game_exit(GameExitWatch watch);

/// Thread body: waits for a child process to end and closes what is left of it.
void wait_child_process(platform::Subprocess child);

}  // namespace mirn
