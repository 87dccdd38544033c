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

namespace mirn {

/// `.mirn-mods-sync.json`: the key of the last fully successful run and when it ended.
struct ModSyncMarker {
  std::string key;
  std::int64_t at = 0;  ///< Unix milliseconds.
};

/// Keeps syncs of the launch, the warm-up and the page apart: each holds it for its whole call.
std::mutex& mod_sync_lock();

/// Skips when a run with the same key succeeded less than `window_seconds` ago and its jars are still there (0 never
/// skips). Fails with the OS error of the mods folder, "cancelled", "Quarlix client: {}" or "could not install: {}";
/// `failed`, when given, then holds the slugs that the last text names.
Result<void> sync_profile_mods(const Profile& profile, std::uint64_t window_seconds, const MessageSink& sink,
                               const ProgressSink& progress, std::vector<std::string>* failed = nullptr);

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
