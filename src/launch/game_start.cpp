/*
 * Remembers when each profile's game last started, and provides the timing lines, the log file and
 * the client mod note that go with a start. hand_to_watchers records the instant and the output
 * readers look it up from their own threads, so the map sits behind a lock. The instants are for
 * measuring durations, not for comparing with file times.
 */
#include "launch/game_start.h"

#include <map>

#include "base/guarded.h"
#include "config/builtin.h"
#include "config/client_mod.h"
#include "core/files.h"
#include "core/paths.h"
#include "mods/client_mod_supply.h"

namespace mirn {
namespace {

Guarded<std::map<std::string, Instant, std::less<>>>& start_instants() {
  static Guarded<std::map<std::string, Instant, std::less<>>> instants;
  return instants;
}

}  // namespace

std::string timing_line(std::string_view label, Milliseconds elapsed) {
  // A negative duration is shown as zero, so -5 gives "0 ms".
  return fmt::format("[Launcher] {}: {} ms", label, std::max<std::int64_t>(elapsed.count(), 0));
}

void log_timing(const std::string& profile, std::string_view label, Instant start) {
  // Sends the line the way of the game's own output, into the record and on to the page. The log
  // file is not written, as handle_lines does that for the streams only.
  process_game_lines(profile, {timing_line(label, elapsed_since(start))});
}

std::string game_log_file_name(const std::string& profile) {
  if (profile == kBuiltinProfileId) return "latest-game.log";
  return fmt::format("latest-game-{}.log", sanitize_id(profile));
}

std::optional<platform::File> game_log_file(const std::string& profile) {
  std::ignore = create_directories(logs_dir());
  const auto name = FileName::check(game_log_file_name(profile));
  if (!name) return std::nullopt;
  // Truncating means that the file holds the output of the latest start alone.
  auto file = platform::File::open(logs_dir() / *name, platform::OpenMode::kTruncate);
  if (!file) return std::nullopt;
  return std::move(*file);
}

void record_start_instant(const std::string& profile) { (*start_instants().lock())[profile] = steady_now(); }

std::optional<Instant> game_start_instant(const std::string& profile) {
  const auto instants = start_instants().lock();
  const auto found = instants->find(profile);
  if (found == instants->end()) return std::nullopt;
  // Returns a copy, so the caller does not need the lock to use it.
  return found->second;
}

void note_started_client_mod(const Profile& profile) {
  // Only the loaders that get the client mod installed in the background.
  const auto loader = normalize_loader(profile.loader);
  if ((loader != "fabric" && loader != "quilt") || !client_mod_supported(profile.loader, profile.mc_version)) return;
  // Without an installed client mod nothing is set here.
  if (const auto version = client_mod_present(profile.id)) set_running_client_mod(profile.mc_version, *version);
}

}  // namespace mirn
