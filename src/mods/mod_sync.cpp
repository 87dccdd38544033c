/*
 * Brings the `mods` folder of one profile in line with the mods its settings ask for.
 * sync_profile_mods copies the profile, works out the wanted slugs and, unless a fresh marker file
 * allows a shortcut, resolves versions on worker threads, installs slug by slug and then removes
 * what is no longer wanted. The steps share one SyncRun, whose `managed` map is the record of the
 * launcher's own jars and is saved near the end. A slug that fails does not stop the others, but
 * it fails the run and keeps the marker from being written. ModTurn lets one change at a time work
 * on a profile, and callers must hold it.
 */
#include "mods/mod_sync.h"

#include <map>
#include <thread>

#include "base/guarded.h"
#include "base/lists.h"
#include "base/text.h"
#include "config/client_mod.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "mods/client_mod_supply.h"
#include "mods/modrinth.h"
#include "net/download.h"
#include "platform/clock.h"

namespace mirn {
namespace {

constexpr std::size_t kMetadataLimit = 1 << 20;
constexpr std::size_t kMaxResolveWorkers = 6;

/// What one run works on.
struct SyncRun {
  // Held by reference, like `send`, so both must outlive the run; in sync_profile_mods they are
  // locals declared before it.
  const Profile& profile;
  Path mods;
  // The record in memory. Steps change it together with the folder, and write_managed_mods brings
  // it to disk after them.
  ManagedMods managed;
  const MessageSink& send;
  std::vector<std::string> failed;
  bool unclean = false;  ///< Something is left that the next run must look at again, so no marker.
};

Path marker_path(const Profile& profile) { return instance_dir(profile.id) / ".mirn-mods-sync.json"; }

// The record alone is not enough: the user may have deleted the jar, so the file must exist too. A
// recorded name that is no valid child of the folder counts as absent.
bool recorded_jar_present(const SyncRun& run, const std::string& slug) {
  const auto entry = run.managed.find(slug);
  if (entry == run.managed.end()) return false;
  const auto jar = run.mods.child(entry->second);
  return jar && is_file(*jar);
}

/// A jar that another entry still names, whatever its letter case, is that entry's and stays.
bool still_recorded(const ManagedMods& managed, std::string_view name) {
  // Where the file system ignores case, "Foo.jar" and "foo.jar" are one file, and deleting one
  // name would take the other entry's jar.
  return std::ranges::any_of(managed, [&](const auto& entry) { return equals_ignore_case(entry.second, name); });
}

/// Deletes an unrecorded jar. False when it is still there afterwards.
bool delete_jar(const SyncRun& run, std::string_view name) {
  // The caller must erase or overwrite the jar's own entry first; otherwise that entry is found
  // here and nothing is deleted.
  if (still_recorded(run.managed, name)) return true;
  const auto jar = run.mods.child(name);
  return !jar || remove_file_if_present(*jar);
}

/// The mod ids of jars that the launcher did not put there, from their `fabric.mod.json` alone.
std::set<std::string> present_mod_ids(const Path& mods, const ManagedMods& managed) {
  std::set<std::string> names;
  for (const auto& [slug, name] : managed) names.insert(name);
  std::set<std::string> ids;
  const auto listed = platform::list_directory(mods);
  if (!listed) return ids;
  for (const auto& entry : *listed) {
    // A name ending in ".jar.disabled" does not pass, so a mod the user switched off does not
    // count as present.
    if (entry.is_directory() || names.contains(entry.name) || !to_lower_ascii(entry.name).ends_with(".jar")) continue;
    const auto bytes = read_jar_entry(entry.path, {"fabric.mod.json"}, kMetadataLimit);
    if (!bytes) continue;
    const auto value = parse_json(*bytes);
    if (value && !as_text(member(*value, "id")).empty()) ids.insert(as_text(member(*value, "id")));
  }
  return ids;
}

// The marker holds the key of the last complete run and its time in milliseconds. A different key
// means that something which decides the mods has changed, and the marker is stale whatever its
// age.
bool marker_is_fresh(const Profile& profile, const std::string& key, std::uint64_t window_seconds) {
  const auto bytes = read_file(marker_path(profile));
  if (!bytes) return false;
  const auto value = parse_json(*bytes);
  if (!value || text_at(*value, "key") != key || !member(*value, "key").is_string()) return false;
  const auto& at_value = member(*value, "at");
  // A missing time, or one that does not fit, stays 0; that reads as a very old marker and leads
  // to a full run.
  std::int64_t at = 0;
  if (at_value.is_number_integer() && (!at_value.is_number_unsigned() || at_value.get<std::uint64_t>() <= INT64_MAX))
    at = at_value.get<std::int64_t>();
  const auto age = unix_time_ms() - at;  // A time in the future counts as fresh.
  // With a window of 60 seconds, an age of 59999 ms is fresh and one of 60000 ms is not.
  return age < static_cast<std::int64_t>(window_seconds) * 1000;
}

// The marker tells that a run finished, not that its jars are still there. One deleted jar is
// enough to bring back the full run.
bool can_skip(const SyncRun& run, const std::vector<std::string>& wanted, bool takes_client) {
  return std::ranges::all_of(wanted, [&](const std::string& slug) { return recorded_jar_present(run, slug); }) &&
         (!takes_client || recorded_jar_present(run, std::string(kClientModKey)));
}

// Asks for the versions in parallel ahead of the install pass. The answers are not collected here:
// install_wanted calls resolve_mod_version again for slugs without a pin, and that call decides.
void pre_resolve(const std::vector<std::string>& wanted, const std::string& kind_text, const std::string& mc_version) {
  // Taken on the calling thread and passed along, so that the workers stop when the caller's
  // operation is cancelled.
  const auto token = current_cancel_token();
  // Destroying the vector joins each std::jthread, so this function returns only after all its
  // workers have ended.
  std::vector<std::jthread> workers;
  std::size_t start = 0;
  for (const auto size : resolve_chunks(wanted.size())) {
    std::vector<std::string> chunk(wanted.begin() + static_cast<std::ptrdiff_t>(start),
                                   wanted.begin() + static_cast<std::ptrdiff_t>(start + size));
    start += size;
    auto worker = start_thread([chunk = std::move(chunk), kind_text, mc_version, token] {
      resolve_mod_task(chunk, kind_text, mc_version, token);
    });
    // Without a worker the install pass asks for this chunk itself.
    if (worker) workers.push_back(std::move(*worker));
  }
}

/// Whether the jar at `target` is the file that the record describes. A file with only a SHA-512 is hashed.
bool jar_is_verified(const Path& target, const std::string& sha1, const std::string& sha512) {
  // SHA-1 is preferred when given. Only a file with a SHA-512 and no SHA-1 goes on to be hashed
  // below.
  if (!sha1.empty() || sha512.empty()) return file_is_verified(target, sha1, 0);
  if (!is_file(target)) return false;
  const auto digest = digest_of_file(platform::DigestKind::kSha512, target);
  return digest && equals_ignore_case(*digest, sha512);
}

Result<void> download_jar(const MrFile& file, const Path& target, const std::string& sha1, const std::string& sha512) {
  TRY(download_file(file.url, target, sha1));
  // With only a SHA-512 on record, download_file was given an empty SHA-1 and had nothing to
  // compare, so the check has to happen here. A jar that fails it is removed, so that the game
  // does not load it.
  if (jar_is_verified(target, sha1, sha512)) return {};
  std::ignore = remove_file_if_present(target);
  return fail("checksum mismatch for {}", target.name());
}

// A missing hash becomes an empty text, which jar_is_verified takes as not given.
std::string hash_of(const MrFile& file, const std::string& kind) {
  const auto found = file.hashes.find(kind);
  return found == file.hashes.end() ? std::string() : found->second;
}

void install_wanted(SyncRun& run, const std::string& slug, const std::string& kind_text) {
  const auto pin = run.profile.pinned_mods.find(slug);
  // An empty pin counts as no pin, and the version is then resolved from the loader and the
  // Minecraft version.
  const bool pinned = pin != run.profile.pinned_mods.end() && !pin->second.empty();
  auto version = pinned ? fetch_mr_version(pin->second) : resolve_mod_version(slug, kind_text, run.profile.mc_version);
  const auto give_up = [&](std::string_view why) {
    run.failed.push_back(slug);
    run.send(fmt::format("Mod {}: {}", slug, why));
  };
  if (!version) {
    // A jar from an earlier run is good enough when no version can be had. The slug is not counted
    // as failed, so the profile can still start offline.
    if (recorded_jar_present(run, slug)) {
      run.send(fmt::format("Offline or not found, keeping {}", run.managed.at(slug)));
    } else {
      give_up(version.error().text);
    }
    return;
  }
  const auto* file = primary_file(*version);
  if (!file) {
    // A pin is the user's own choice: it must not pass for installed.
    if (pinned) give_up(fmt::format("version {} has no file", pin->second));
    return;
  }
  // Only the last component of the name, and only a name that cannot leave the folder or name a device.
  const auto last_slash = file->filename.find_last_of("/\\");
  const auto name =
      FileName::check(last_slash == std::string::npos ? file->filename : file->filename.substr(last_slash + 1));
  if (!name) return give_up(name.error().text);
  const auto target = run.mods / *name;
  const auto sha1 = hash_of(*file, "sha1");
  const auto sha512 = hash_of(*file, "sha512");
  // A jar already in the folder that matches is taken into the record without a download, even if
  // the launcher did not put it there.
  if (!jar_is_verified(target, sha1, sha512)) {
    run.send(fmt::format("Downloading {}", name->text()));
    if (const auto downloaded = download_jar(*file, target, sha1, sha512); !downloaded) {
      return give_up(downloaded.error().text);
    }
  }
  // Reached only with the new jar in place, so a failed download leaves the old jar and its entry
  // alone. The new name is recorded before the old jar goes, because delete_jar spares recorded
  // names: from "Foo.jar" to "foo.jar" nothing is deleted. An old jar that cannot be deleted does
  // not fail the slug but marks the run unclean.
  const auto old = run.managed.find(slug);
  const auto old_name = old == run.managed.end() ? std::string() : old->second;
  run.managed[slug] = name->text();
  if (!old_name.empty() && old_name != name->text() && !delete_jar(run, old_name)) run.unclean = true;
}

void remove_unwanted(SyncRun& run, const std::set<std::string>& wanted_set) {
  // The list holds copies, so entries can be erased and put back inside the loop.
  for (const auto& [slug, name] : unwanted_managed_mods(run.managed, wanted_set)) {
    // Erased before the check below, which would otherwise find this very entry and keep every
    // jar.
    run.managed.erase(slug);
    if (still_recorded(run.managed, name)) continue;
    const auto jar = run.mods.child(name);
    if (const auto removed = jar ? remove_file_if_present(*jar) : Result<void>(); !removed) {
      // Kept on record, so that the next run tries again; Windows locks the jars of a running game.
      run.managed[slug] = name;
      run.unclean = true;
      run.send(fmt::format("Could not remove {} ({})", name, removed.error().text));
      continue;
    }
    run.send(fmt::format("Removed {}", name));
  }
}

// Needed as a step of its own, since unwanted_managed_mods passes over the client mod. When the
// jar cannot be deleted, its entry is put back for the next run.
void remove_client_of_vanilla_profile(SyncRun& run) {
  const auto entry = run.managed.find(std::string(kClientModKey));
  if (entry == run.managed.end()) return;
  // Copied, because erasing the entry destroys its text.
  const auto name = entry->second;
  run.managed.erase(entry);
  if (!delete_jar(run, name)) {
    run.managed[std::string(kClientModKey)] = name;
    run.unclean = true;
    return;
  }
  run.send("Quarlix client removed (profile plays without Quarlix mods)");
}

// Two jars with the same mod id would compete when the game loads. The recorded jar stays, and an
// unrecorded one with its id goes to ".duplicates" inside the folder, where the user can still get
// it back.
void move_second_copies(SyncRun& run) {
  std::set<std::string> names;
  std::set<std::string> ids;
  for (const auto& [slug, name] : run.managed) {
    names.insert(to_lower_ascii(name));
    const auto jar = run.mods.child(name);
    if (!jar) continue;
    const auto id = read_mod_metadata(*jar).id;
    // The client mod's id is left out, so further jars with that id are not moved.
    if (!id.empty() && id != "quarlixclient") ids.insert(id);
  }
  if (ids.empty()) return;
  const auto listed = platform::list_directory(run.mods);
  if (!listed) return;
  for (const auto& entry : *listed) {
    const auto lower = to_lower_ascii(entry.name);
    if (entry.is_directory() || names.contains(lower) || !lower.ends_with(".jar")) continue;
    const auto id = read_mod_metadata(entry.path).id;
    const auto name = FileName::check(entry.name);
    if (id.empty() || !ids.contains(id) || !name) continue;
    const auto duplicates = run.mods / ".duplicates";
    std::ignore = create_directories(duplicates);
    // A failed move is passed over without a message, and the second copy stays in the folder.
    if (platform::rename_replacing(entry.path, duplicates / *name)) {
      run.send(fmt::format("Moved a second copy of {} out of mods/: {}", id, entry.name));
    }
  }
}

void write_marker(const Profile& profile, const std::string& key) {
  const Json marker = {{"key", key}, {"at", unix_time_ms()}};
  // The result is ignored because a missing marker costs no more than a full check next time.
  std::ignore = write_file(marker_path(profile), to_json_text(marker));
}

// One lock per profile id, kept for the run: there are only as many as profiles were changed.
std::mutex& mod_turn_lock(std::string_view profile_id) {
  static Guarded<std::map<std::string, std::mutex, std::less<>>> locks;
  auto all = locks.lock();
  // The guard covers only the lookup. The reference stays valid after it, since std::map does not
  // move its nodes and no entry is ever erased here; a second call for the same id finds the same
  // mutex.
  return all->try_emplace(std::string(profile_id)).first->second;
}

}  // namespace

// Tries first, so that the message appears only when there really is a wait, then blocks. A thread
// that already holds the turn for this profile must not ask for it again, as std::mutex is not
// recursive.
ModTurn::ModTurn(std::string_view profile_id) : lock_(mod_turn_lock(profile_id), std::try_to_lock) {
  if (lock_.owns_lock()) return;
  log_and_show("Mods: waiting for the mod change that is already running");
  lock_.lock();
}

// For callers that would rather give up than wait. The lock taken here moves into the result, so
// there is no gap in which another thread could get in.
std::optional<ModTurn> ModTurn::try_take(std::string_view profile_id) {
  std::unique_lock lock(mod_turn_lock(profile_id), std::try_to_lock);
  if (!lock.owns_lock()) return std::nullopt;
  return ModTurn(std::move(lock));
}

// The vector keeps the order of first mention and the set finds repeats: " Sodium " after "sodium"
// adds nothing. The two must be filled together.
void add_wanted_mod(std::set<std::string>& wanted_set, std::vector<std::string>& wanted, std::string_view slug) {
  auto cleaned = to_lower(trim(slug));
  if (cleaned.empty() || wanted_set.contains(cleaned)) return;
  wanted_set.insert(cleaned);
  wanted.push_back(std::move(cleaned));
}

// Required mods come first, then the optional ones, then the extras that are not disabled.
// `present_ids` matters only for an imported profile, which may bring its own copies of the
// required mods.
std::vector<std::string> wanted_mods(const Profile& profile, const std::set<std::string>& present_ids) {
  const auto loader = normalize_loader(profile.loader);
  const bool supported = client_mod_supported(loader, profile.mc_version);
  std::set<std::string> wanted_set;
  std::vector<std::string> wanted;
  if (loader == "fabric" || loader == "quilt") {
    for (const auto slug : kRequiredMods) {
      // Extra mods bring in "fabric-api" even when the other required mods are not wanted. A
      // vanilla Fabric profile that is not imported and has the extra "sodium" gets "fabric-api"
      // and "sodium", but not "cloth-config".
      const bool api_for_extras = slug == "fabric-api" && !profile.extra_mods.empty();
      bool add = false;
      if (profile.imported) {
        // Compared by mod id, not by slug, because that is what the jars in the folder declare:
        // "ferrite-core" is looked up as "ferritecore".
        add = supported && !present_ids.contains(std::string(mod_id_for_slug(slug))) &&
              (!profile.vanilla || api_for_extras);
      } else {
        add = (!profile.vanilla && supported) || api_for_extras;
      }
      if (add) add_wanted_mod(wanted_set, wanted, slug);
    }
  }
  for (const auto& slug : profile.optional) add_wanted_mod(wanted_set, wanted, slug);
  for (const auto& slug : profile.extra_mods) {
    if (!has_item(profile.disabled_mods, slug)) add_wanted_mod(wanted_set, wanted, slug);
  }
  return wanted;
}

// Everything that can change the outcome belongs in this text, or a fresh marker would hide the
// change. With "fabric-api" and "sodium" wanted, a pin "sodium=abc", Minecraft 1.21 on Fabric,
// both flags off and the last two texts empty, it is
// "fabric-api,sodium|sodium=abc|1.21|fabric|false|false||".
std::string mod_sync_key(const Profile& profile, const std::vector<std::string>& wanted,
                         std::string_view mod_update_url, std::string_view mod_jar_path) {
  std::vector<std::string> pins;
  for (const auto& [slug, version] : profile.pinned_mods) pins.push_back(fmt::format("{}={}", slug, version));
  // Sorted so that the same pins give the same key in whatever order the profile holds them.
  std::ranges::sort(pins);
  return fmt::format("{}|{}|{}|{}|{}|{}|{}|{}", join(wanted, ","), join(pins, ","), profile.mc_version,
                     normalize_loader(profile.loader), profile.vanilla, profile.imported, mod_update_url, mod_jar_path);
}

// The client mod is never reported, as it is not managed through the wanted list.
std::vector<std::pair<std::string, std::string>> unwanted_managed_mods(const ManagedMods& managed,
                                                                       const std::set<std::string>& wanted) {
  std::vector<std::pair<std::string, std::string>> unwanted;
  for (const auto& [slug, name] : managed) {
    if (slug != kClientModKey && !wanted.contains(slug)) unwanted.emplace_back(slug, name);
  }
  return unwanted;
}

std::vector<std::size_t> resolve_chunks(std::size_t wanted_count) {
  std::vector<std::size_t> chunks;
  // Division rounded up, so there are never more than six chunks. For 13 mods the size is (13 + 5)
  // / 6 = 3, which gives 3, 3, 3, 3 and 1; up to six mods get a chunk each, and none give an empty
  // list.
  const auto size = std::max<std::size_t>(1, (wanted_count + kMaxResolveWorkers - 1) / kMaxResolveWorkers);
  for (std::size_t start = 0; start < wanted_count; start += size)
    chunks.push_back(std::min(size, wanted_count - start));
  return chunks;
}

void resolve_mod_task(const std::vector<std::string>& chunk, const std::string& kind_text,
                      const std::string& mc_version, const std::optional<CancelToken>& token) {
  // Opened before the loop, so that check_cancelled on this thread follows the caller's token.
  const CancelScope scope(token);
  for (const auto& slug : chunk) {
    if (!check_cancelled()) return;
    // An error is dropped here because install_wanted asks again and reports it.
    std::ignore = resolve_mod_version(slug, kind_text, mc_version);
  }
}

// The unnamed turn is never read; asking for it makes callers take the profile's lock first.
Result<void> sync_profile_mods(const ModTurn& /*turn*/, std::string_view profile_id, std::uint64_t window_seconds,
                               const MessageSink& sink, const ProgressSink& progress,
                               std::vector<std::string>* failed) {
  // The callbacks are optional, and calling an empty std::function throws, so both are wrapped.
  const auto report = [&](std::uint64_t done, std::uint64_t total) {
    if (progress) progress(done, total);
  };
  const MessageSink send = [&](std::string_view text) {
    if (sink) sink(text);
  };
  Profile profile;
  std::string mod_update_url;
  std::string mod_jar_path;
  {
    // The lock covers just this block. What the run needs is copied, so that settings are not held
    // during downloads.
    const auto settings = lock_settings();
    const auto* saved = find_profile(*settings, profile_id);
    if (!saved) return fail("unknown profile");
    profile = *saved;
    mod_update_url = settings->mod_update_url;
    mod_jar_path = settings->mod_jar_path;
  }
  SyncRun run{profile, instance_dir(profile.id) / "mods", {}, send, {}};
  TRY(create_directories(run.mods));
  run.managed = read_managed_mods(run.mods);
  // Comes after the record is read, because the launcher's own jars must not count as the user's.
  const auto present_ids = profile.imported ? present_mod_ids(run.mods, run.managed) : std::set<std::string>();

  const auto loader = normalize_loader(profile.loader);
  // A profile with the vanilla loader ends here, with its recorded jars untouched. The `vanilla`
  // flag is something else: it keeps the loader and leaves out the client mod.
  if (loader == "vanilla") return {};
  const auto kind_text = mod_kind_text(loader);
  const bool takes_client = !profile.vanilla && client_mod_supported(loader, profile.mc_version);
  const auto wanted = wanted_mods(profile, present_ids);
  const std::set<std::string> wanted_set(wanted.begin(), wanted.end());

  const auto key = mod_sync_key(profile, wanted, mod_update_url, mod_jar_path);
  // A window of 0 forces the full run. The marker is checked first, and the jars are looked at
  // only if it is fresh.
  if (window_seconds > 0 && marker_is_fresh(profile, key, window_seconds) && can_skip(run, wanted, takes_client)) {
    send("Mods checked a moment ago - starting right away");
    report(1, 1);
    return {};
  }

  pre_resolve(wanted, kind_text, profile.mc_version);
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    TRY(check_cancelled());
    report(i, wanted.size());
    install_wanted(run, wanted[i], kind_text);
  }
  // After the installs, so that a jar which a wanted slug has just taken over is recorded again
  // and survives.
  remove_unwanted(run, wanted_set);
  if (profile.vanilla) remove_client_of_vanilla_profile(run);
  if (takes_client) {
    TRY(provide_client_mod(run.mods, run.managed, profile.mc_version, send).map_error(prefixed("Quarlix client: ")));
    report(wanted.size(), wanted.size());
  }
  // Runs once the record names the final jars. An imported profile keeps its own copies, which
  // wanted_mods has already taken into account.
  if (!profile.imported) move_second_copies(run);
  // Saved even when some slugs failed; otherwise the jars that did install would be unknown to the
  // next run.
  write_managed_mods(run.mods, run.managed);

  if (!run.failed.empty()) {
    // Without this, an older marker with the same key could let the next run skip the retry.
    std::ignore = remove_file_if_present(marker_path(profile));
    if (failed) *failed = run.failed;
    return fail("could not install: {}", join(run.failed, ", "));
  }
  // Leftovers do not fail the run, but they leave no marker, so the next run goes through the
  // folder again.
  if (run.unclean) {
    std::ignore = remove_file_if_present(marker_path(profile));
  } else {
    write_marker(profile, key);
  }
  return {};
}

}  // namespace mirn
