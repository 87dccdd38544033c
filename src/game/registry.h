#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/guarded.h"
#include "base/json.h"
#include "core/cancel.h"
#include "game/loaded_signal.h"
#include "platform/clock.h"
#include "platform/subprocess.h"

// The one record of the games this run prepares, runs or has run: one record per profile. Several games run at
// once. Nothing slow happens under the registry lock: events, window calls and process ends come after it.

namespace mirn {

inline constexpr std::size_t kMaxGameLines = 4000;

struct GameRecord {
  std::optional<std::uint64_t> since;  ///< Unix seconds of the last change of `state`.
  /// The game's console window process; the Java process itself belongs to the exit watcher.
  std::optional<platform::Subprocess> child;
  std::shared_ptr<LoadedSignal> loaded;  ///< Sent once the game has loaded; shared with the window watcher.
  std::string state = "idle";
  std::string detail;
  std::string mode;  ///< Empty, or "direct" once the direct route has started the process.
  std::string profile;
  std::deque<std::string> lines;  ///< Oldest first, at most `kMaxGameLines`.
  std::optional<Instant> started;
  CancelToken cancel;
  std::shared_ptr<platform::Job> job;  ///< Shared so that a stop can use it outside the lock.
  std::uint64_t seq = 0;               ///< Lines ever appended for the profile; never goes down.
  platform::ProcessId pid = 0;
  bool stop_requested = false;
};

struct GameRegistry {
  std::string last_launch_profile;
  std::map<std::string, GameRecord> active;
  std::map<std::string, GameRecord> idle;  ///< Finished games keep their lines here until the next launch.
};

using RegistryLock = Guarded<GameRegistry>::Lock;

/// The registry lock. Not re-entrant: the functions below that take a `GameRegistry&` want it held.
RegistryLock lock_game_registry();

/// The active record, else the idle one, created empty when the profile has none. Never fails.
GameRecord& game_record(GameRegistry& registry, const std::string& profile);
GameRecord* find_active_game(GameRegistry& registry, const std::string& profile);
/// The earliest launched active game, else any active one, else the last launched profile.
std::string primary_game_profile(const GameRegistry& registry);
/// `primary_game_profile`, taking the lock itself.
std::string current_game_profile();
/// Appends output lines, keeping the newest `kMaxGameLines`.
void append_game_lines(GameRecord& record, std::vector<std::string> lines);

/// For a launch that the page bridge accepted: a fresh record replaces the idle one and its lines; `seq` counts on.
void register_launch(const std::string& profile);
bool any_game_in_state(std::string_view state);
bool game_state_is(const std::string& profile, std::string_view state);
bool game_has_process(const std::string& profile);
/// Profile and process of every starting or running game that has a process.
std::vector<std::pair<std::string, platform::ProcessId>> game_running_or_starting();
CancelToken game_cancel_token(const std::string& profile);
/// Keeps the console window process of the game; after a stop request it is ended and waited for instead.
void attach_game_process(const std::string& profile, std::optional<platform::Subprocess> child);

/// The one way to change a game's state; any thread. While a stop is pending only "idle" is taken. Sends
/// `gameState` and moves the main window as the change asks.
void set_game_state(const std::string& profile, std::string_view state, std::string_view detail);

/// `listener` runs on a thread of its own after every `set_game_state`. For start-up, before any game starts.
void add_game_state_listener(void (*listener)());

/// Minimises the launcher at most once while games run, for "running" or "window", unless `noMinimizePlay` is set.
/// Any thread; it touches the main window through its handle.
void minimize_for_game(std::string_view reason);
/// For the power-save watcher: once the user has brought the window back, more than 3 s after the launcher
/// minimised it, the launcher no longer restores it by itself when the games end.
void forget_game_minimize_once_restored();

Json game_entry_json(const GameRecord& record);
/// The `gameState` payload: the primary game's entry, then `games`. Takes the lock.
Json game_state_payload();
/// Needs the lock held.
Json game_state_payload(GameRegistry& registry);

/// {lines, seq, profile}; an empty profile means the primary game.
Json read_game_log(const std::string& profile);
void clear_game_log(const std::string& profile);

}  // namespace mirn
