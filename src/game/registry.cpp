/*
 * Keeps the game records in two maps, active and idle, behind one lock, and moves a record between
 * them as its state changes. `register_launch` puts a fresh record among the idle ones, the first
 * `set_game_state` other than "idle" moves it to the active map, and "idle" moves it back with its
 * lines. A state change is made under the lock, but the window rules, the page event and the
 * listeners follow once it is released, because building the payload takes the lock again. The
 * minimise rules keep their own atomics outside the registry.
 */
#include "game/registry.h"

#include <algorithm>
#include <atomic>

#include "config/settings_store.h"
#include "core/main_window_state.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "platform/desktop.h"
#include "platform/processes.h"

namespace mirn {

namespace {

// Built on the first call, which the language makes thread-safe, so it does not depend on the
// order of static initialisation.
Guarded<GameRegistry>& registry() {
  static Guarded<GameRegistry> instance;
  return instance;
}

// The launcher minimises itself at most once while games run, and gives the window back only when it did so.
std::atomic<bool> auto_minimize_done{false};
// True from the launcher's own minimise until the games end or the user is seen to have brought
// the window back; `minimized_at` holds its time in milliseconds.
std::atomic<bool> minimized_for_game{false};
std::atomic<std::int64_t> minimized_at{0};

GameRecord fresh_record(const std::string& profile) {
  GameRecord record;
  record.profile = profile;
  return record;
}

std::uint64_t unix_seconds() { return static_cast<std::uint64_t>(unix_time_ms() / 1000); }

// Runs without the registry lock; `any_active` is the answer read while it was still held.
void apply_main_window_rules(std::string_view state, bool any_active) {
  const auto window = main_window_handle();
  if (window == 0 || state == "starting") return;
  platform::lower_from_topmost(window);
  if (state == "idle") {
    // With two games, the end of the first changes nothing here; only the end of the last one
    // resets the flags.
    if (any_active) return;
    auto_minimize_done = false;
    // The exchange comes first, so the flag is cleared even when the window is already back up.
    if (minimized_for_game.exchange(false) && platform::is_window_minimized(window))
      platform::restore_without_activation(window);
    return;
  }
  minimize_for_game(state);
}

}  // namespace

void minimize_for_game(std::string_view reason) {
  const auto window = main_window_handle();
  if (window == 0 || (reason != "running" && reason != "window")) return;
  // Asked before the exchange below, so that a call turned away by the setting does not use up the
  // one minimise.
  if (lock_settings()->no_minimize_play) return;
  // Of two threads arriving together only one gets past. A "window" report after "running" also
  // ends here, until the last game goes idle.
  if (auto_minimize_done.exchange(true)) return;
  // A window that was already down is not marked as ours, so it also stays down when the games
  // end.
  if (platform::is_window_minimized(window)) return;
  minimized_for_game = true;
  minimized_at = unix_time_ms();
  platform::minimize_without_activation(window);
}

void forget_game_minimize_once_restored() {
  const auto window = main_window_handle();
  if (window == 0 || !minimized_for_game || platform::is_window_minimized(window)) return;
  // The flag is set just before the window is minimised, so a window still up in the first 3 s
  // does not count as brought back.
  if (unix_time_ms() - minimized_at > 3000) minimized_for_game = false;
}

RegistryLock lock_game_registry() { return registry().lock(); }

// The reference points into a map of the registry, so use it only while the lock is held. The
// active map is asked first because a profile can have a record in both.
GameRecord& game_record(GameRegistry& games, const std::string& profile) {
  if (const auto found = games.active.find(profile); found != games.active.end()) return found->second;
  return games.idle.try_emplace(profile, fresh_record(profile)).first->second;
}

GameRecord* find_active_game(GameRegistry& games, const std::string& profile) {
  const auto found = games.active.find(profile);
  return found == games.active.end() ? nullptr : &found->second;
}

std::string primary_game_profile(const GameRegistry& games) {
  const GameRecord* earliest = nullptr;
  for (const auto& [profile, record] : games.active) {
    // Records that never went through `register_launch` have no start time and are passed over; of
    // equal times the first profile in map order wins.
    if (record.started && (!earliest || *record.started < *earliest->started)) earliest = &record;
  }
  if (earliest) return earliest->profile;
  if (!games.active.empty()) return games.active.begin()->first;
  return games.last_launch_profile;
}

std::string current_game_profile() { return primary_game_profile(*lock_game_registry()); }

void append_game_lines(GameRecord& record, std::vector<std::string> lines) {
  // Counts dropped lines too: 3990 held lines plus 20 new ones give a `seq` of 4010 with 4000
  // held, so the oldest held line has 10 before it.
  record.seq += lines.size();
  for (auto& line : lines) record.lines.push_back(std::move(line));
  while (record.lines.size() > kMaxGameLines) record.lines.pop_front();
}

void register_launch(const std::string& profile) {
  auto games = lock_game_registry();
  auto record = fresh_record(profile);
  // A page counts on from the line numbers it has seen of this profile, so they go on across its games.
  record.seq = game_record(*games, profile).seq;
  record.started = steady_now();
  // A new signal, so that a message left over from the last game cannot end this game's wait.
  record.loaded = std::make_shared<LoadedSignal>();
  // Replaces the old idle record only after its `seq` was read above. The new one stays idle until
  // `set_game_state` names another state.
  games->idle.insert_or_assign(profile, std::move(record));
  games->last_launch_profile = profile;
}

bool any_game_in_state(std::string_view state) {
  const auto games = lock_game_registry();
  if (state == "idle") return games->active.empty();
  return std::ranges::any_of(games->active, [&](const auto& entry) { return entry.second.state == state; });
}

bool game_state_is(const std::string& profile, std::string_view state) {
  const auto games = lock_game_registry();
  const auto* record = find_active_game(*games, profile);
  // A profile without an active record counts as "idle", even if it was never launched.
  return (record ? std::string_view(record->state) : "idle") == state;
}

bool game_has_process(const std::string& profile) {
  const auto games = lock_game_registry();
  const auto* record = find_active_game(*games, profile);
  return record && record->pid != 0;
}

std::vector<std::pair<std::string, platform::ProcessId>> game_running_or_starting() {
  const auto games = lock_game_registry();
  std::vector<std::pair<std::string, platform::ProcessId>> found;
  for (const auto& [profile, record] : games->active) {
    if ((record.state == "starting" || record.state == "running") && record.pid != 0)
      found.emplace_back(profile, record.pid);
  }
  return found;
}

// The temporary lock lives to the end of the statement, so the token is taken while it is held.
// Ask after `register_launch`, which replaces the idle record and its token.
CancelToken game_cancel_token(const std::string& profile) { return game_record(*lock_game_registry(), profile).cancel; }

void attach_game_process(const std::string& profile, std::optional<platform::Subprocess> child) {
  std::optional<platform::Subprocess> previous;
  {
    auto games = lock_game_registry();
    auto& record = game_record(*games, profile);
    if (!record.stop_requested) {
      // The old child is dropped after the lock, so that closing its handles holds up nobody.
      previous = std::exchange(record.child, std::move(child));
      return;
    }
  }
  // Only a stop request leads here, and then `child` was not moved from. The kill and the wait run
  // after the lock is released.
  if (!child || !child->process) return;
  std::ignore = platform::kill_process_tree(child->process->id());
  child->process->wait();
}

namespace {

Guarded<std::vector<void (*)()>>& game_state_listeners() {
  static Guarded<std::vector<void (*)()>> listeners;
  return listeners;
}

}  // namespace

void set_game_state(const std::string& profile, std::string_view state, std::string_view detail) {
  bool any_active = false;
  {
    auto games = lock_game_registry();
    if (state == "idle") {
      // A repeated "idle" finds nothing to move, yet the window rules, the event and the listeners
      // below still run.
      if (auto found = games->active.extract(profile)) {
        auto& record = found.mapped();
        record.cancel.cancel();
        record.state = "idle";
        record.detail.clear();
        record.pid = 0;
        games->idle.insert_or_assign(profile, std::move(record));
      }
    } else {
      auto* record = find_active_game(*games, profile);
      if (!record) {
        // Takes over the record that `register_launch` left, with its start time, lines and `seq`.
        auto found = games->idle.extract(profile);
        auto moved = found ? std::move(found.mapped()) : fresh_record(profile);
        if (!moved.loaded) moved.loaded = std::make_shared<LoadedSignal>();
        record = &games->active.insert_or_assign(profile, std::move(moved)).first->second;
      }
      // A late "running" during a stop changes only the detail; the state stays as it was until
      // "idle" comes.
      if (record->stop_requested) {
        record->detail = "Stopping…";
      } else {
        // A new detail under the same state keeps the old time: "running" at 100 and again at 160
        // leaves 100.
        if (record->state != state) record->since = unix_seconds();
        record->state = state;
        record->detail = detail;
      }
    }
    any_active = !games->active.empty();
  }
  apply_main_window_rules(state, any_active);
  emit_page_event("gameState", game_state_payload());
  for (const auto listener : game_state_listeners().copy()) run_in_background(listener);
}

void add_game_state_listener(void (*listener)()) { game_state_listeners().lock()->push_back(listener); }

Json game_entry_json(const GameRecord& record) {
  Json entry = Json::object();
  entry["state"] = record.state;
  entry["detail"] = record.detail;
  entry["mode"] = record.mode;
  entry["profile"] = record.profile;
  entry["stopping"] = record.stop_requested && record.state != "idle";
  // A starting game can be stopped before it has a process; in other states a `pid` of 0 means
  // there is nothing to stop.
  entry["canStop"] = !record.stop_requested && (record.state == "starting" || record.pid != 0);
  return entry;
}

Json game_state_payload(GameRegistry& games) {
  const auto primary = primary_game_profile(games);
  const bool active = games.active.contains(primary);
  auto payload = game_entry_json(game_record(games, primary));
  // With no active game, the primary one is the last launched profile, and its entry comes from an
  // idle record.
  if (!active) {
    payload["state"] = "idle";
    payload["canStop"] = false;
  }
  // The map is ordered by profile id already, byte for byte.
  Json list = Json::array();
  for (const auto& [profile, record] : games.active) list.push_back(game_entry_json(record));
  payload["games"] = std::move(list);
  return payload;
}

Json game_state_payload() { return game_state_payload(*lock_game_registry()); }

Json read_game_log(const std::string& profile) {
  auto games = lock_game_registry();
  const auto resolved = profile.empty() ? primary_game_profile(*games) : profile;
  const auto& record = game_record(*games, resolved);
  Json lines = Json::array();
  for (const auto& line : record.lines) lines.push_back(line);
  Json reply = Json::object();
  reply["lines"] = std::move(lines);
  // Read under the same lock as the lines, so `seq` minus the number of lines tells how many came
  // before the first one.
  reply["seq"] = record.seq;
  reply["profile"] = resolved;
  return reply;
}

void clear_game_log(const std::string& profile) {
  auto games = lock_game_registry();
  const auto resolved = profile.empty() ? primary_game_profile(*games) : profile;
  // `seq` stays, so line numbers go on after a clear.
  game_record(*games, resolved).lines.clear();
}

}  // namespace mirn
