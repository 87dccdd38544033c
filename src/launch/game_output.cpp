#include <atomic>
#include <map>

#include "base/text.h"
#include "core/log.h"
#include "core/perf.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "game/registry.h"
#include "launch/game_start.h"
#include "launch/game_watchers.h"
#include "launch/recent_servers.h"

namespace mirn {
namespace {

constexpr std::size_t kReadBuffer = 64 * 1024;
constexpr Milliseconds kForwarderDelay{150};

// The lines themselves wait in the game's record; a pass sends those that arrived since the last one, which are
// at most all that the record keeps, however fast the game prints.
struct PendingGameLog {
  std::map<std::string, std::uint64_t> first_unsent;  ///< By `seq`.
  bool forwarder_scheduled = false;
};

// Never destroyed: a forwarder may still run while the process ends.
Guarded<PendingGameLog>& pending_game_log() {
  static auto& pending = *new Guarded<PendingGameLog>;
  return pending;
}

// Each start is timed once, at its first "Sound engine started" on either stream.
Guarded<std::map<std::string, Instant>>& timed_starts() {
  static auto& timed = *new Guarded<std::map<std::string, Instant>>;
  return timed;
}

std::atomic<bool> records_joined_servers{true};

// Both sides take the pending lock inside the registry lock, so that each line goes out exactly once.
void forward_game_log() {
  sleep_for(kForwarderDelay);
  std::vector<Json> events;
  {
    auto games = lock_game_registry();
    std::map<std::string, std::uint64_t> taken;
    {
      auto pending = pending_game_log().lock();
      pending->forwarder_scheduled = false;
      taken.swap(pending->first_unsent);
    }
    for (const auto& [profile, first] : taken) {
      const auto& record = game_record(*games, profile);
      // Cleared, or replaced by a new launch meanwhile.
      const auto count = record.seq > first ? std::min<std::uint64_t>(record.seq - first, record.lines.size()) : 0;
      if (count == 0) continue;
      Json lines = Json::array();
      for (auto line = record.lines.end() - static_cast<std::ptrdiff_t>(count); line != record.lines.end(); ++line)
        lines.push_back(*line);
      Json event = Json::object();
      event["lines"] = std::move(lines);
      event["seq"] = record.seq;
      event["profile"] = profile;
      events.push_back(std::move(event));
    }
  }
  for (const auto& event : events) emit_page_event("gameLog", event);
}

void time_game_load(const std::string& profile) {
  const auto start = game_start_instant(profile);
  if (!start) return;
  {
    auto timed = timed_starts().lock();
    auto& last = (*timed)[profile];
    if (last == *start) return;
    last = *start;
  }
  const auto elapsed = static_cast<std::uint64_t>(elapsed_since(*start).count());
  // perf.json is rewritten on each sample, which the reader should not wait for.
  run_in_background([profile, elapsed] { record_timing("game", elapsed, Json{{"profile", profile}}); });
}

bool belongs_in_launcher_log(std::string_view line) {
  return contains(line, "ERROR") || contains(line, "Exception") || contains(line, "[main/INFO]");
}

// One read's worth of lines at once: one write to the file and one pass through the handler, as if line by line.
void handle_lines(const std::string& profile, std::vector<std::string> lines, const GameLogSlot& log) {
  if (lines.empty()) return;
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += '\n';
  }
  if (log) {
    auto file = log->lock();
    if (*file) std::ignore = (*file)->write(text);
  }
  for (const auto& line : lines) {
    if (belongs_in_launcher_log(line)) {
      log_line(line);
      emit_page_event("log", Json(line));
    }
    if (contains(line, "Sound engine started")) time_game_load(profile);
  }
  process_game_lines(profile, std::move(lines));
}

constexpr std::string_view kSession = "(Session ID is ";

}  // namespace

std::string clean_game_line(std::string_view bytes, std::string_view secret) {
  while (bytes.ends_with('\r')) bytes.remove_suffix(1);
  auto line = to_valid_utf8(bytes);
  if (!secret.empty() && contains(line, secret)) line = replace_all(line, secret, "[redacted]");
  // 1.7 and older print the session at start-up, in latest.log too, where the console finds it knowing no token.
  const auto at = line.find(kSession);
  if (at == std::string::npos) return line;
  auto start = at + kSession.size();
  const bool with_prefix = std::string_view(line).substr(start).starts_with("token:");
  if (with_prefix) start += std::string_view("token:").size();
  // "token:{token}:{uuid}" keeps its uuid, as the exact replacement above does.
  auto end = line.find_first_of(with_prefix ? ":)" : ")", start);
  if (end == std::string::npos) end = line.size();
  line.replace(start, end - start, "[redacted]");
  return line;
}

std::string without_game_sessions(std::string_view log) {
  if (!contains(log, kSession)) return std::string(log);
  std::string kept;
  kept.reserve(log.size());
  while (!log.empty()) {
    const auto end = log.find('\n');
    auto line = log.substr(0, end);
    log.remove_prefix(end == std::string_view::npos ? log.size() : end + 1);
    if (contains(line, kSession)) {
      const auto breaks = line.size() - line.find_last_not_of('\r') - 1;
      kept += clean_game_line(line, {});
      kept.append(breaks, '\r');
    } else {
      kept += line;
    }
    if (end != std::string_view::npos) kept += '\n';
  }
  return kept;
}

void set_joined_server_recording(bool on) { records_joined_servers = on; }

void process_game_lines(const std::string& profile, std::vector<std::string> lines) {
  if (lines.empty()) return;
  unsigned loaded = 0;
  for (const auto& line : lines) {
    if (auto host = records_joined_servers ? joined_server(line) : std::nullopt) {
      run_in_background([host = std::move(*host), profile] { record_recent_server(host, profile); });
    }
    if (contains(line, "Sound engine started")) ++loaded;
  }
  std::shared_ptr<LoadedSignal> signal;
  bool start_forwarder = false;
  {
    auto games = lock_game_registry();
    auto& record = game_record(*games, profile);
    signal = record.loaded;
    const auto first = record.seq;
    append_game_lines(record, std::move(lines));
    auto pending = pending_game_log().lock();
    pending->first_unsent.try_emplace(profile, first);
    start_forwarder = !std::exchange(pending->forwarder_scheduled, true);
  }
  if (signal) {
    for (unsigned i = 0; i < loaded; ++i) signal->send();
  }
  if (start_forwarder) run_in_background(forward_game_log);
}

void read_game_output(const std::string& profile, platform::File stream, const GameLogSlot& log,
                      const std::string& access_token) {
  std::vector<char> buffer(kReadBuffer);
  std::string partial;
  for (;;) {
    const auto count = stream.read(buffer);
    if (!count || *count == 0) break;
    std::vector<std::string> lines;
    const std::string_view chunk(buffer.data(), *count);
    std::size_t start = 0;
    for (auto end = chunk.find('\n'); end != std::string_view::npos; end = chunk.find('\n', start)) {
      if (partial.empty()) {
        lines.push_back(clean_game_line(chunk.substr(start, end - start), access_token));
      } else {
        partial.append(chunk.substr(start, end - start));
        lines.push_back(clean_game_line(partial, access_token));
        partial.clear();
      }
      start = end + 1;
    }
    partial.append(chunk.substr(start));
    handle_lines(profile, std::move(lines), log);
  }
  if (!partial.empty()) handle_lines(profile, {clean_game_line(partial, access_token)}, log);
  stream.close();
}

}  // namespace mirn
