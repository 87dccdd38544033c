#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/record.h"
#include "config/config.h"
#include "core/cancel.h"
#include "mods/mod_files.h"

// The mod sync: makes a profile's `mods` folder hold what the profile wants, before a launch, in the warm-up and
// after a change from the page. Runs on the caller's thread; the caller's cancel token stops it between mods.
//
// Lock order: a `ModTurn` before the settings lock. Nothing waits for a turn while it holds the settings lock, and
// the settings lock is only ever held for a moment inside a turn, never across a download.

namespace mirn {

/// `.mirn-mods-sync.json`: the key of the last fully successful run and when it ended.
struct ModSyncMarker {
  std::string key;
  std::int64_t at = 0;  ///< Unix milliseconds.
};

/// The right to change one instance's mods: its jars, `.quarlix-launcher-mods.json` and the marker. Every sync, every
/// change of a mods folder from the page and every pack export holds the turn of its profile for its whole work, so
/// that none of them acts on what another one is halfway through; another profile's turn waits for none of them, as a
/// sync may download for as long as the network takes. Not re-entrant. Waiting for one is said in the activity log,
/// since a click may then take as long as the sync that runs.
class ModTurn {
 public:
  explicit ModTurn(std::string_view profile_id);
  /// A turn only when none of this profile is held now.
  static std::optional<ModTurn> try_take(std::string_view profile_id);

 private:
  explicit ModTurn(std::unique_lock<std::mutex> lock) : lock_(std::move(lock)) {}
  std::unique_lock<std::mutex> lock_;
};

/// Syncs the profile as it is saved when the call begins, inside the turn, so no copy taken before the turn can
/// undo a later change. Skips when a run with the same key succeeded less than `window_seconds` ago and its jars are
/// still there (0 never skips). Fails with "unknown profile", the OS error of the mods folder, "cancelled",
/// "Quarlix client: {}" or "could not install: {}"; `failed`, when given, then holds the slugs that the last text
/// names.
Result<void> sync_profile_mods(const ModTurn& turn, std::string_view profile_id, std::uint64_t window_seconds,
                               const MessageSink& sink, const ProgressSink& progress,
                               std::vector<std::string>* failed = nullptr);

/// Trimmed and lower-cased; the first copy keeps its place.
void add_wanted_mod(std::set<std::string>& wanted_set, std::vector<std::string>& wanted, std::string_view slug);

/// The slugs to install, in order.
std::vector<std::string> wanted_mods(const Profile& profile, const std::set<std::string>& present_ids);

/// Every input that decides the outcome of a run, as one text.
std::string mod_sync_key(const Profile& profile, const std::vector<std::string>& wanted,
                         std::string_view mod_update_url, std::string_view mod_jar_path);

/// The managed entries, other than the client mod, that are no longer wanted, in slug order.
std::vector<std::pair<std::string, std::string>> unwanted_managed_mods(const ManagedMods& managed,
                                                                       const std::set<std::string>& wanted);

/// How many pre-resolution workers take how many slugs each.
std::vector<std::size_t> resolve_chunks(std::size_t wanted_count);

/// One pre-resolution worker: fills the version cache for its slugs and drops the answers.
void resolve_mod_task(const std::vector<std::string>& chunk, const std::string& kind_text,
                      const std::string& mc_version, const std::optional<CancelToken>& token);

}  // namespace mirn
