#include "launch/console_window.h"

#include <atomic>
#include <limits>
#include <mutex>

#include "base/text.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/log.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "game/registry.h"
#include "launch/game_watchers.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/game_window.h"
#include "platform/processes.h"

namespace mirn {
namespace {

constexpr std::size_t kBatchLines = 200;
constexpr std::size_t kLogBuffer = 64 * 1024;
constexpr auto kTailPause = 250ms;
constexpr auto kPlacePause = 500ms;
constexpr int kPlaceRounds = 600;
constexpr auto kEndSlice = 500ms;
constexpr auto kWindowGoneLimit = 5s;
constexpr auto kEndSettle = 1500ms;
constexpr std::int64_t kLogAgeSlackMs = 2000;
constexpr int kConsoleWidth = 1218;
constexpr int kConsoleHeight = 951;
constexpr int kSmallestGameWidth = 300;
constexpr int kSmallestGameHeight = 200;
// What a Windows process that still runs gives as its exit code.
constexpr std::uint32_t kStillActive = 259;

struct Session {
  std::atomic<std::uint32_t> pid{0};
  std::atomic<std::int64_t> started_at{0};
  Guarded<std::string> profile;
  Guarded<std::string> crash_report;
  platform::Window* window = nullptr;  ///< UI thread only.
  int scale_percent = 100;
};

Session& session() {
  static Session instance;
  return instance;
}

std::optional<std::string> flag_value(const std::vector<std::string>& arguments, std::string_view flag) {
  const auto found = std::ranges::find(arguments, flag);
  if (found == arguments.end() || found + 1 == arguments.end()) return std::nullopt;
  return *(found + 1);
}

std::optional<std::int64_t> unsigned_value(std::string_view text) {
  if (text.starts_with('-')) return std::nullopt;
  return parse_integer(text);
}

platform::WindowHandle find_game(std::uint32_t pid) {
  if (pid == 0) return 0;
  return platform::find_game_window(platform::process_parent_map(pid));
}

std::optional<platform::Rect> desktop_bounds(platform::WindowHandle window) {
  if (window == 0) return std::nullopt;
  for (const auto& candidate : platform::list_desktop_windows()) {
    if (candidate.handle == window) return candidate.bounds;
  }
  return std::nullopt;
}

long long distance_to(const platform::Rect& rect, int x, int y) {
  const long long dx = std::max({rect.x - x, 0, x - (rect.x + rect.width - 1)});
  const long long dy = std::max({rect.y - y, 0, y - (rect.y + rect.height - 1)});
  return dx * dx + dy * dy;
}

// The monitor nearest the point, as the system picks one for a window or a point.
std::size_t nearest_monitor(const std::vector<platform::Monitor>& monitors, int x, int y) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < monitors.size(); ++i) {
    if (distance_to(monitors[i].bounds, x, y) < distance_to(monitors[best].bounds, x, y)) best = i;
  }
  return best;
}

platform::Rect centred_in(const platform::Rect& area, int scale_percent) {
  const int width = std::min(scale_percent * kConsoleWidth / 100, area.width);
  const int height = std::min(scale_percent * kConsoleHeight / 100, area.height);
  return {area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width, height};
}

void hand_over(const std::string& profile, std::vector<std::string> lines) {
  hand_over_in_batches(std::move(lines),
                       [&](std::vector<std::string> batch) { process_game_lines(profile, std::move(batch)); });
}

void tail_latest_log(const std::string& profile, const Path& instance, const std::shared_ptr<std::atomic<bool>>& ended,
                     std::int64_t since) {
  LogFollower follower(instance / "logs" / "latest.log", since);
  while (!ended->load()) {
    sleep_for(kTailPause);
    hand_over(profile, follower.poll());
  }
  hand_over(profile, follower.poll());
}

void place_when_game_shows(const std::shared_ptr<std::atomic<bool>>& ended, std::uint32_t pid) {
  for (int round = 0; round < kPlaceRounds; ++round) {
    sleep_for(kPlacePause);
    if (ended->load()) return;
    const auto game = find_game(pid);
    if (game == 0) continue;
    send_ui_command(RunJob{[game] {
      auto* window = session().window;
      if (!window) return;
      place_console_window(*window, game);
      if (platform::foreground_window() == window->handle()) platform::raise_window(game);
    }});
    return;
  }
}

// The game counts as ended once its process has, or once its window has been gone for a while: a Java process
// may linger after the game closed. Gone means destroyed: X11 unmaps a minimised window, and a game that the
// player minimised for a while is still running.
std::optional<std::uint32_t> wait_for_game_end(std::uint32_t pid) {
  auto process = platform::open_process(pid);
  if (!process) return std::nullopt;
  bool seen = false;
  std::optional<Instant> gone_since;
  for (;;) {
    if (const auto code = (*process)->wait_for(kEndSlice)) {
      if (*code == kStillActive) return std::nullopt;
      return code;
    }
    if (platform::game_window_exists(platform::process_parent_map(pid))) {
      seen = true;
      gone_since.reset();
    } else if (seen && !gone_since) {
      gone_since = steady_now();
    } else if (gone_since && elapsed_since(*gone_since) >= kWindowGoneLimit) {
      return std::nullopt;
    }
  }
}

void await_game_end(const Path& instance, const std::shared_ptr<std::atomic<bool>>& ended, std::int64_t since,
                    std::uint32_t pid) {
  const auto code = wait_for_game_end(pid);
  sleep_for(kEndSettle);
  ended->store(true);
  auto report = newest_crash_report(instance, since);
  const bool crash = !report.empty();
  *session().crash_report.lock() = std::move(report);
  Json event = Json::object();
  event["crash"] = crash;
  event["exitCode"] = code ? Json(*code) : Json();
  emit_page_event("gameEnded", event);
  if (crash) return;
  sleep_for(kEndSettle);
  send_ui_command(Quit{});
}

Path stop_marker(const Path& instance) { return instance / "logs" / ".console-stop"; }

}  // namespace

std::optional<ConsoleArguments> parse_console_arguments(const std::vector<std::string>& arguments) {
  const auto pid_text = flag_value(arguments, "-pid");
  if (!pid_text) return std::nullopt;
  const auto pid = unsigned_value(*pid_text);
  if (!pid || *pid == 0 || *pid > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  ConsoleArguments parsed;
  parsed.pid = static_cast<std::uint32_t>(*pid);
  parsed.profile = flag_value(arguments, "-profile").value_or("");
  if (const auto since = flag_value(arguments, "-since")) parsed.since = parse_integer(*since).value_or(0);
  return parsed;
}

std::vector<std::string> console_command_arguments(std::string_view profile, std::uint32_t pid,
                                                   std::uint64_t started_ms) {
  return {"--console",         "-profile", std::string(profile),      "-pid",
          std::to_string(pid), "-since",   std::to_string(started_ms)};
}

std::optional<platform::Subprocess> spawn_console_window(std::string_view profile, std::uint32_t pid,
                                                         std::uint64_t started_ms) {
  if (lock_settings()->no_console_window) return std::nullopt;
  const auto program = platform::executable_path();
  if (!program) return std::nullopt;
  auto child = platform::spawn({.program = *program, .arguments = console_command_arguments(profile, pid, started_ms)});
  if (!child) {
    log_line("console window: {}", child.error().text);
    return std::nullopt;
  }
  return std::move(*child);
}

std::vector<std::string> LogLineSplitter::feed(std::string_view bytes) {
  std::vector<std::string> lines;
  for (auto end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n')) {
    carry_.append(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
    lines.push_back(clean_game_line(carry_, {}));
    carry_.clear();
  }
  carry_.append(bytes);
  return lines;
}

LogFollower::LogFollower(Path path, std::int64_t started) : path_(std::move(path)), oldest_(started - kLogAgeSlackMs) {
  if (started <= 0) return;
  const auto info = platform::file_info(path_);
  if (!info || !info->is_file() || info->modified_ms() >= started) return;
  const auto file = platform::File::open(path_, platform::OpenMode::kRead);
  if (!file) return;
  if (const auto identity = file->identity()) earlier_ = Look{*identity, info->size, info->modified_ns};
}

std::vector<std::string> LogFollower::poll() {
  std::vector<std::string> lines;
  if (file_) read_rest(lines);
  const auto info = platform::file_info(path_);
  if (!info || !info->is_file() || info->modified_ms() < oldest_) return lines;
  auto current = platform::File::open(path_, platform::OpenMode::kRead);
  if (!current) return lines;
  const auto identity = current->identity();
  if (!identity) return lines;
  if (earlier_) {
    if (*earlier_ == Look{*identity, info->size, info->modified_ns}) return lines;
    // Written again, in place or as a new file: this run's from its first byte.
    earlier_.reset();
  }
  if (!file_ || *identity != identity_) {
    follow(std::move(*current), *identity);
    read_rest(lines);
    return lines;
  }
  // Emptied in place: what it holds now was written anew.
  const auto size = file_->size();
  if (size && *size < offset_ && file_->seek(0)) {
    offset_ = 0;
    splitter_ = {};
    read_rest(lines);
  }
  return lines;
}

void LogFollower::read_rest(std::vector<std::string>& lines) {
  std::vector<char> buffer(kLogBuffer);
  for (;;) {
    const auto count = file_->read(buffer);
    if (!count || *count == 0) return;
    offset_ += *count;
    std::ranges::move(splitter_.feed({buffer.data(), *count}), std::back_inserter(lines));
  }
}

void LogFollower::follow(platform::File file, platform::FileIdentity identity) {
  file_ = std::move(file);
  identity_ = identity;
  offset_ = 0;
  splitter_ = {};
}

void hand_over_in_batches(std::vector<std::string> lines,
                          const std::function<void(std::vector<std::string>)>& hand_over) {
  std::vector<std::string> batch;
  for (auto& line : lines) {
    batch.push_back(std::move(line));
    if (batch.size() == kBatchLines) hand_over(std::exchange(batch, {}));
  }
  hand_over(std::move(batch));
}

std::string newest_crash_report(const Path& instance, std::int64_t since) {
  const auto entries = platform::list_directory(instance / "crash-reports");
  if (!entries) return {};
  const platform::DirectoryEntry* newest = nullptr;
  for (const auto& entry : *entries) {
    if (!entry.is_file() || entry.is_link || entry.modified_ms() <= since) continue;
    if (!newest || entry.modified_ns > newest->modified_ns) newest = &entry;
  }
  return newest ? to_valid_utf8(newest->path.text()) : std::string();
}

ConsolePlacement console_placement(const std::vector<platform::Monitor>& monitors,
                                   const std::optional<platform::Rect>& game, int scale_percent) {
  if (monitors.empty()) return {};
  const auto reference = game ? nearest_monitor(monitors, game->x + game->width / 2, game->y + game->height / 2)
                              : nearest_monitor(monitors, 0, 0);
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    if (i != reference) return {ConsolePlacement::Kind::kMove, centred_in(monitors[i].work_area, scale_percent)};
  }
  if (game) {
    if (game->width < kSmallestGameWidth || game->height < kSmallestGameHeight)
      return {ConsolePlacement::Kind::kBehindOnly, {}};
    return {ConsolePlacement::Kind::kBehind, *game};
  }
  return {ConsolePlacement::Kind::kMove, centred_in(monitors[reference].work_area, scale_percent)};
}

void place_console_window(platform::Window& console, platform::WindowHandle game) {
  const auto monitors = platform::list_monitors();
  const auto game_bounds = desktop_bounds(game);
  // A game window that the desktop does not list still has a monitor: the primary one stands in for it.
  const auto placement = console_placement(monitors, game_bounds, session().scale_percent);
  using Kind = ConsolePlacement::Kind;
  if (placement.kind == Kind::kNone) return;
  if (placement.kind == Kind::kBehindOnly) return platform::put_window_behind(console.handle(), game, std::nullopt);
  if (placement.kind == Kind::kBehind) return platform::put_window_behind(console.handle(), game, placement.bounds);
  console.move_to(placement.bounds.x, placement.bounds.y);
  const double scale = console.monitor().scale > 0 ? console.monitor().scale : 1;
  console.set_client_size({placement.bounds.width / scale, placement.bounds.height / scale});
  console.show();
}

void set_console_window(platform::Window* window, int scale_percent) {
  session().window = window;
  session().scale_percent = scale_percent;
}

void run_console_mode(const ConsoleArguments& arguments, const Path& instance) {
  session().pid = arguments.pid;
  session().started_at = arguments.since >= 1 ? arguments.since : unix_time_ms();
  *session().profile.lock() = arguments.profile;
  auto ended = std::make_shared<std::atomic<bool>>(false);
  const auto since = arguments.since;
  const auto pid = arguments.pid;
  run_in_background(
      [profile = arguments.profile, instance, ended, since] { tail_latest_log(profile, instance, ended, since); });
  run_in_background([ended, pid] { place_when_game_shows(ended, pid); });
  run_in_background([instance, ended, since, pid] { await_game_end(instance, ended, since, pid); });
}

std::uint32_t console_game_pid() { return session().pid.load(); }
std::int64_t console_started_at() { return session().started_at.load(); }
std::string console_crash_report() { return *session().crash_report.lock(); }
// Before the session starts nothing was read: the empty record of no profile says so.
Json console_game_log() { return read_game_log(*session().profile.lock()); }

Result<void> mark_console_stop(const Path& instance, std::uint32_t pid) {
  std::ignore = create_directories(stop_marker(instance).parent());
  return write_file(stop_marker(instance), std::to_string(pid));
}

bool take_console_stop(const Path& instance, std::uint32_t pid) {
  const auto marker = stop_marker(instance);
  const auto text = read_file(marker);
  if (!text) return false;
  std::ignore = platform::remove_file(marker);
  return trim(*text) == std::to_string(pid);
}

}  // namespace mirn
