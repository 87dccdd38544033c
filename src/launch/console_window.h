#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/path.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/subprocess.h"
#include "platform/window.h"

// The window beside a running game that shows its log: a second process of this executable, started with
// `--console`. It learns everything from its command line, the settings, the game's process and its instance folder.

namespace mirn {

/// What the console process is told on its command line.
struct ConsoleArguments {
  std::string profile;
  std::uint32_t pid = 0;   ///< Never 0 in a parsed result.
  std::int64_t since = 0;  ///< Unix ms of the game's start; 0 when missing or unreadable.
};

/// From the arguments after `--console`; the first occurrence of a flag counts. Nothing when `-pid` is missing, last,
/// not a number or 0.
std::optional<ConsoleArguments> parse_console_arguments(const std::vector<std::string>& arguments);

/// The command line that starts the console of a game, program excluded.
std::vector<std::string> console_command_arguments(std::string_view profile, std::uint32_t pid,
                                                   std::uint64_t started_ms);

/// Launcher side: starts the console process of a game unless `noConsoleWindow` is set. Nothing when it is off or
/// could not start; a failed start is logged. Any thread.
std::optional<platform::Subprocess> spawn_console_window(std::string_view profile, std::uint32_t pid,
                                                         std::uint64_t started_ms);

/// Splits the bytes of a growing log into whole lines, cleaned as the launcher's own reader cleans them. A line is
/// decoded only once it is whole, so a character split between two reads stays intact.
class LogLineSplitter {
 public:
  /// The lines that `bytes` completes, oldest first.
  std::vector<std::string> feed(std::string_view bytes);

 private:
  std::string carry_;
};

/// Follows a log by its name. The game's logger renames `latest.log` at start and begins a new one under the name,
/// and an older one empties it in place: either way the file is read again from its first byte. It is held with
/// every sharing mode and swapped at the next poll, so the game may rename or delete it meanwhile.
class LogFollower {
 public:
  /// Follows `path` once a file there was written since the game's start, `started` (Unix ms; 0 when unknown, which
  /// takes a file of any age). File times may read up to 2 s early, so the file that lies there at construction and
  /// was last written before `started` is the previous run's: it is left alone for as long as it stays as it is.
  LogFollower(Path path, std::int64_t started);

  /// The whole lines written since the last poll, a replaced file's last ones first. Any thread, one at a time.
  std::vector<std::string> poll();

 private:
  void read_rest(std::vector<std::string>& lines);
  void follow(platform::File file, platform::FileIdentity identity);

  /// A file as it lay there: the same identity, size and time mean that nobody wrote to it.
  struct Look {
    platform::FileIdentity identity;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const Look&) const = default;
  };

  Path path_;
  std::int64_t oldest_;
  std::optional<Look> earlier_;  ///< The previous run's file, until it changes.
  std::optional<platform::File> file_;
  platform::FileIdentity identity_;
  std::uint64_t offset_ = 0;
  LogLineSplitter splitter_;
};

/// Hands `lines` on in batches of at most 200. Always calls at least once, with an empty batch when there are none.
void hand_over_in_batches(std::vector<std::string> lines,
                          const std::function<void(std::vector<std::string>)>& hand_over);

/// The newest file in `crash-reports` written after `since` (Unix ms); on equal times the first listed wins. Empty
/// when there is none.
std::string newest_crash_report(const Path& instance, std::int64_t since);

/// Where the console goes. `behind` puts it directly under the game's window in the z-order.
struct ConsolePlacement {
  enum class Kind { kNone, kMove, kBehind, kBehindOnly };
  Kind kind = Kind::kNone;
  platform::Rect bounds;  ///< Physical pixels, for kMove and kBehind.
};

/// Another monitor than the game's (or than the primary one) first; on a single monitor, centred before the game's
/// window exists and laid under it afterwards. `scale_percent` is the console's own, from its start.
ConsolePlacement console_placement(const std::vector<platform::Monitor>& monitors,
                                   const std::optional<platform::Rect>& game, int scale_percent);

/// Console side, UI thread: places the console window against the game's window, or without one.
void place_console_window(platform::Window& console, platform::WindowHandle game);

/// The console session. Set once on the UI thread before the workers start.
void set_console_window(platform::Window* window, int scale_percent);

/// Starts the three workers of the console process: the log tail, the placement against the game's window and the
/// end watch. Returns at once.
void run_console_mode(const ConsoleArguments& arguments, const Path& instance);

/// The session's game process and start time (Unix ms), and the crash report found at its end.
std::uint32_t console_game_pid();
std::int64_t console_started_at();
std::string console_crash_report();
/// The game's lines read so far, as `{lines, seq, profile}`: a page that starts or reloads takes these and then only
/// the `gameLog` events of a greater `seq`, because events sent before it listens are lost.
Json console_game_log();

/// A stop from the console leaves this behind, so that the launcher counts the end of that very process as
/// cancelled and not as a crash.
Result<void> mark_console_stop(const Path& instance, std::uint32_t pid);
/// True, and the marker gone, when the console stopped process `pid`. A marker of another process is removed too.
bool take_console_stop(const Path& instance, std::uint32_t pid);

}  // namespace mirn
