/*
 * Puts a client jar into a profile's mods folder and watches for newer releases while a game runs.
 * `provide_client_mod` tries the custom address, then a local build, then the backend's release,
 * and at last settles for the jar recorded earlier. A source answers `kDone` to stop, `kNext` to
 * pass on, or an error that ends the attempt. Each install brings the new jar into place before it
 * removes the old one and other copies. A release install also notes its version in a shared,
 * locked cell, which `check_client_release` compares with the backend's newest.
 */
#include "mods/client_mod_supply.h"

#include <mutex>

#include "base/text.h"
#include "community/backend.h"
#include "community/remote_config.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/ui_events.h"
#include "game/registry.h"
#include "mods/mod_sync.h"
#include "net/download.h"
#include "net/http.h"
#include "platform/clock.h"
#include "platform/environment.h"

namespace mirn {
namespace {

constexpr std::string_view kClientModId = "quarlixclient";
constexpr std::string_view kLegacyVersion = "1.21.11";

// The lock guards `mod`, which the installing code writes and the release watch reads and updates.
struct RunningCell {
  std::mutex lock;
  RunningClientMod mod;
};

RunningCell& running_cell() {
  // A static inside the function is built at the first call, and the language makes that safe when
  // several threads arrive together.
  static RunningCell cell;
  return cell;
}

bool is_sha1(std::string_view text) {
  return text.size() == 40 && std::ranges::all_of(text, [](char c) { return is_hex_digit(c); });
}

Result<FileName> client_jar_name(std::string_view version) {
  // The version comes from outside, so it is sanitized and the whole name is still checked before
  // it becomes part of a path.
  return FileName::check(fmt::format("quarlix-client-{}.jar", sanitize_id(version)));
}

// The developer's own build of a 26.x client, beside the sources on the Desktop.
std::optional<Path> developer_build(std::string_view mc_version) {
  Path project;
  auto home = platform::environment_variable("USERPROFILE");
  if (!home) home = platform::environment_variable("HOME");
  const auto desktop = (home ? Path(*home) / "Desktop" : Path("Desktop")) / "quarlix related stuff";
  // Versions other than these three have no such build. The path is returned without a look at the
  // disk; `choose_local_jar` finds out whether a jar is there.
  if (mc_version == "26.1.2")
    project = desktop / "Quarlix-clientmod-26.1-full";
  else if (mc_version == "26.2")
    project = desktop / "Quarlix-clientmod-26.2-full";
  else if (mc_version == "26.3")
    project = desktop / "Quarlix-clientmod-26.3-full";
  else
    return std::nullopt;
  return project / "build" / "libs" / "quarlix-client.jar";
}

std::optional<Path> newest_build_jar(const Path& folder) {
  const auto listed = platform::list_directory(folder);
  if (!listed) return std::nullopt;
  // Points into `listed`, which therefore has to live until the path is copied out at the end.
  const platform::DirectoryEntry* best = nullptr;
  for (const auto& entry : *listed) {
    const auto lower = to_lower_ascii(entry.name);
    if (!lower.ends_with(".jar")) continue;
    // Builds often leave side jars next to the real one. They may be the newest files, so they are
    // passed over by name.
    if (contains(lower, "-sources") || contains(lower, "-dev") || contains(lower, "-javadoc") ||
        contains(lower, "-shadow")) {
      continue;
    }
    // With equal times the entry listed first stays.
    if (!best || entry.modified_ns > best->modified_ns) best = &entry;
  }
  if (!best) return std::nullopt;
  return best->path;
}

std::optional<Path> choose_local_jar(const Path& candidate) {
  const auto folder = candidate.parent();
  // In a "build/libs" folder the candidate's own file name does not count: the newest jar there is
  // taken, even if the named one is missing. Elsewhere the candidate must be an existing file.
  if (equals_ignore_case(folder.name(), "libs") && equals_ignore_case(folder.parent().name(), "build")) {
    return newest_build_jar(folder);
  }
  if (is_file(candidate)) return candidate;
  return std::nullopt;
}

struct Sources {
  std::string update_url;
  std::string jar_path;
};

// `kNext` means that this source does not apply or cannot be used, which is no error; the caller
// goes on to the next one.
enum class Outcome { kDone, kNext };

Result<Outcome> from_custom_address(const Sources& sources, const Path& mods, ManagedMods& managed,
                                    std::string_view mc_version, const MessageSink& sink) {
  if (sources.update_url.empty()) return Outcome::kNext;
  // The address serves one Minecraft version only. An empty version is let through as if it were
  // that one.
  if (!mc_version.empty() && mc_version != kLegacyVersion) {
    sink("Ignoring the 1.21.11-only custom update URL for this Minecraft version");
    return Outcome::kNext;
  }
  const auto document = http_get_json(sources.update_url);
  if (!document) {
    sink("Custom update URL not used, trying the Mirn backend");
    return Outcome::kNext;
  }
  const auto& url = member(*document, "url");
  const auto& sha1 = member(*document, "sha1");
  // The order matters: each `get_ref` runs only after `is_string` has held, since it throws on
  // another type.
  const bool usable = sources.update_url.starts_with("https://") && document->is_object() && url.is_string() &&
                      url.get_ref<const std::string&>().starts_with("https://") && sha1.is_string() &&
                      is_sha1(sha1.get_ref<const std::string&>());
  if (!usable) {
    sink("Custom update URL ignored: it needs https links and a SHA-1 checksum");
    sink("Custom update URL not used, trying the Mirn backend");
    return Outcome::kNext;
  }
  const auto& version = text_at(*document, "version");
  // From here on a failure is returned as an error and no longer leads to the next source.
  const auto name = TRY(client_jar_name(version));
  const auto target = mods / name;
  // A jar that already has the right checksum is not downloaded again, so a repeated sync costs
  // only the small document.
  if (!file_is_verified(target, sha1.get<std::string>(), 0)) {
    sink(fmt::format("Downloading Mirn Client {}", version));
    TRY(download_file(url.get<std::string>(), target, sha1.get<std::string>()));
  }
  // Runs after the download, so a failed one leaves the old jar and its record in place.
  remove_stale_client_jars(mods, managed, name.text());
  remove_extra_client_copies(mods, name.text(), sink);
  return Outcome::kDone;
}

Result<Outcome> from_local_build(const Sources& sources, const Path& mods, ManagedMods& managed,
                                 std::string_view mc_version, const Result<ClientRelease>& release,
                                 const MessageSink& sink) {
  std::optional<Path> candidate = developer_build(mc_version);
  // The jar path from the settings counts only for the legacy or an unnamed version, and only when
  // there is no developer build path.
  if (!candidate && (mc_version.empty() || mc_version == kLegacyVersion) && !sources.jar_path.empty()) {
    candidate = Path(sources.jar_path);
  }
  if (!candidate) return Outcome::kNext;
  const auto local = choose_local_jar(*candidate);
  if (!local) return Outcome::kNext;
  const auto local_version = read_mod_metadata(*local).version;
  // The release wins only if it is known to be newer: with a local 1.2.0 and a release 1.3.0 the
  // answer is `kNext`. Without a release, or without a version in the local jar, the local build
  // is used.
  if (release && !local_version.empty() && compare_versions(release->version, local_version)) {
    sink(fmt::format("Your local build ({}) is older than release {} - using the release", local_version,
                     release->version));
    return Outcome::kNext;
  }
  // The name carries no version, so the next local build replaces this file instead of adding
  // another.
  const auto target = mods / "quarlix-client.jar";
  const auto sha1 = TRY(sha1_file_hex(*local));
  // Compares digests, not versions, so a rebuilt jar with the same version is still copied.
  if (!file_is_verified(target, sha1, 0)) {
    TRY(copy_file_atomic(*local, target));
    sink(fmt::format("Copied the Mirn Client from {}", *local));
  }
  remove_stale_client_jars(mods, managed, "quarlix-client.jar");
  remove_extra_client_copies(mods, "quarlix-client.jar", sink);
  return Outcome::kDone;
}

bool sha256_matches(const Path& file, std::string_view expected) {
  const auto actual = sha256_file_hex(file);
  // A file that cannot be read counts as a mismatch. Hex digits match in either case.
  return actual && equals_ignore_case(*actual, expected);
}

// The jar arrives beside its place and replaces the installed one only once its digest is right.
Result<void> install_release(const ClientRelease& release, const Path& mods, ManagedMods& managed,
                             std::string_view mc_version, const MessageSink& sink) {
  const auto name = TRY(client_jar_name(release.version));
  const auto target = mods / name;
  // An installed jar with the right digest is kept, but the steps after this block still run for
  // it.
  if (!(is_file(target) && sha256_matches(target, release.sha256))) {
    sink(fmt::format("Downloading Mirn Client {}", release.version));
    const auto arriving = target.with_suffix(".download");
    TRY(download_file(release.url, arriving, ""));
    // On a mismatch the arriving file is deleted and the installed jar, its record and the running
    // version stay untouched.
    if (!sha256_matches(arriving, release.sha256)) {
      std::ignore = remove_file_if_present(arriving);
      return fail("the downloaded client is damaged (checksum)");
    }
    // The rename comes after the digest check, so the final name does not show a half-written or
    // damaged jar.
    if (auto moved = platform::rename_replacing(arriving, target); !moved) {
      std::ignore = remove_file_if_present(arriving);
      return moved;
    }
  }
  remove_stale_client_jars(mods, managed, name.text());
  remove_extra_client_copies(mods, name.text(), sink);
  // `check_client_release` starts from this note; until a version is recorded, it does nothing.
  set_running_client_mod(mc_version, release.version);
  return {};
}

// After an announcement the next start of those profiles must not skip its sync, or the new jar never comes. In a
// turn: a sync that runs now would write its marker after this and claim the old jar current.
void forget_recent_syncs(std::string_view game_version) {
  // Works on a snapshot, because waiting for a profile's turn may take long and must not hold the
  // settings lock.
  for (const auto& profile : settings_snapshot().profiles) {
    if (profile.mc_version == game_version) {
      // Taken and released for each profile, so a sync that is still running in one has ended
      // before its marker is removed.
      const ModTurn turn(profile.id);
      std::ignore = remove_file_if_present(instance_dir(profile.id) / ".mirn-mods-sync.json");
    }
  }
}

}  // namespace

Result<void> provide_client_mod(const Path& mods_folder, ManagedMods& managed, std::string_view mc_version,
                                const MessageSink& sink) {
  Sources sources;
  {
    // The two settings are copied in a block of their own, so the lock is free before the
    // downloads start.
    const auto settings = lock_settings();
    sources = {settings->mod_update_url, settings->mod_jar_path};
  }
  if (TRY(from_custom_address(sources, mods_folder, managed, mc_version, sink)) == Outcome::kDone) return {};

  const bool has_backend = !builtin_community_url().empty();
  // Asked for before the local build is tried, because that step needs the release's version to
  // compare with.
  const Result<ClientRelease> release =
      has_backend ? client_release(mc_version) : Result<ClientRelease>(fail("no community backend is set up"));
  if (TRY(from_local_build(sources, mods_folder, managed, mc_version, release, sink)) == Outcome::kDone) return {};

  if (release) return install_release(*release, mods_folder, managed, mc_version, sink);
  // With nothing set up, a missing client is no failure and the game may start. If a source is set
  // up but gave nothing, the code below looks for an earlier jar.
  if (!has_backend && sources.update_url.empty() && sources.jar_path.empty()) {
    log_line("Mirn Client: no source configured, the game starts without it");
    return {};
  }
  sink(fmt::format("Mirn backend: {}", release.error().text));
  if (const auto recorded = managed.find(std::string(kClientModKey)); recorded != managed.end()) {
    // The backend gave no release, so a recorded jar that is still on disk is good enough. The
    // recorded text is checked as a file name before it is joined to the folder.
    if (const auto jar = FileName::check(recorded->second); jar && is_file(mods_folder / *jar)) {
      remove_extra_client_copies(mods_folder, recorded->second, sink);
      return {};
    }
  }
  return fail("no Quarlix client found (Settings > Quarlix client)");
}

void remove_stale_client_jars(const Path& mods_folder, ManagedMods& managed, const std::string& name) {
  const auto key = std::string(kClientModKey);
  // The name must differ, or the jar that was just installed would be deleted. Call this only once
  // `name` is in place.
  if (const auto old = managed.find(key); old != managed.end() && old->second != name) {
    if (const auto jar = FileName::check(old->second)) std::ignore = platform::remove_file(mods_folder / *jar);
  }
  // Changes the caller's map only; nothing is written to disk here.
  managed[key] = name;
}

void remove_extra_client_copies(const Path& mods_folder, std::string_view kept, const MessageSink& sink) {
  for (const auto& entry : entries_of(mods_folder)) {
    // `kept` is compared without regard to case, so the installed jar is spared even if the disk
    // spells its name differently.
    if (entry.is_directory() || equals_ignore_case(entry.name, kept)) continue;
    if (!to_lower_ascii(entry.name).ends_with(".jar")) continue;
    // The id inside the jar decides, not the file name, so a renamed copy is found and other mods
    // stay.
    if (read_mod_metadata(entry.path).id != kClientModId) continue;
    // A copy that cannot be deleted is left without a message.
    if (platform::remove_file(entry.path))
      sink(fmt::format("Removed an extra copy of the Mirn Client: {}", entry.name));
  }
}

std::optional<std::string> client_mod_present(std::string_view profile_id) {
  const auto mods = instance_dir(profile_id) / "mods";
  const auto managed = read_managed_mods(mods);
  const auto recorded = managed.find(std::string(kClientModKey));
  if (recorded == managed.end()) return std::nullopt;
  const auto jar = FileName::check(recorded->second);
  if (!jar) return std::nullopt;
  auto version = read_mod_metadata(mods / *jar).version;
  // A recorded jar whose version cannot be read counts as not present.
  if (version.empty()) return std::nullopt;
  return version;
}

void set_running_client_mod(std::string_view game_version, std::string_view client_version) {
  auto& cell = running_cell();
  const std::lock_guard guard(cell.lock);
  cell.mod = {std::string(game_version), std::string(client_version)};
}

RunningClientMod running_client_mod() {
  auto& cell = running_cell();
  const std::lock_guard guard(cell.lock);
  // Returns a copy made under the lock, so the caller can use it freely while another thread
  // changes the cell.
  return cell.mod;
}

void check_client_release() {
  const auto running = running_client_mod();
  // Without a recorded version there is nothing to compare, and without a running game nobody
  // needs to restart, so the backend is not asked.
  if (running.client_version.empty() || !any_game_in_state("running")) return;
  const auto release = client_release(running.game_version);
  if (!release || !compare_versions(release->version, running.client_version)) return;
  {
    auto& cell = running_cell();
    const std::lock_guard guard(cell.lock);
    // Noting the announced version keeps the next look from announcing it again: after 1.5.0 was
    // reported for a running 1.4.0, only something newer than 1.5.0 counts.
    cell.mod.client_version = release->version;
  }
  // Comes before the event and the message, so a user who restarts at once already gets the full
  // sync. The cell's lock is free by now, since this may wait for running syncs.
  forget_recent_syncs(running.game_version);
  emit_page_event("clientUpdate", Json{{"version", release->version}, {"notes", release->notes}});
  show_toast("ok", fmt::format("Mirn Client {} is out - restart Minecraft to get it", release->version));
}

void watch_client_release() {
  for (;;) {
    // Sleeps first, so the first look comes ten minutes after the start.
    sleep_for(std::chrono::minutes(10));
    check_client_release();
  }
}

}  // namespace mirn
