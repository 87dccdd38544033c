/*
 * Runs passes that fetch ahead what the selected profile's next start needs. `warm_up` takes the
 * single turn through an atomic flag, picks the profile from a settings snapshot and hands both to
 * `run_pass`, which asks `warm_up_gate` between its long steps and stops there once a game is
 * wanted. The loop and the after-game thread are only timers around `warm_up` and share one switch
 * that skips their passes.
 */
#include "launch/warm_up.h"

#include <atomic>

#include "accounts/minecraft_session.h"
#include "base/text.h"
#include "catalogue/assets.h"
#include "catalogue/java_runtime.h"
#include "catalogue/loader_install.h"
#include "catalogue/version_manifest.h"
#include "config/client_mod.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/redaction.h"
#include "core/threads.h"
#include "game/registry.h"
#include "launch/launch_request.h"
#include "mods/mod_sync.h"
#include "platform/machine.h"
#include "platform/subprocess.h"

namespace mirn {
namespace {

constexpr Milliseconds kFirstPass = 4s;
constexpr Milliseconds kBetweenPasses = 1200s;
constexpr Milliseconds kAfterGameExit = 3s;
constexpr std::uint64_t kAssetMarkerAge = 86'400;
constexpr std::uint64_t kModWindowSeconds = 600;
constexpr std::string_view kDumpFailed = "java -Xshare:dump failed";

std::atomic<bool> warm_up_running{false};
std::atomic<bool> warm_up_loop_started{false};
std::atomic<bool> scheduled_passes{true};

void warm_up_log(std::string_view text) { log_line("[Warm-up] {}", text); }

std::string error_text(const Error& error) { return redact_secrets(error.text); }

/// Gives the pass back when it ends, whichever way.
struct PassTurn {
  // A copy would clear the flag in its own destructor, while the pass still runs.
  PassTurn(const PassTurn&) = delete;
  PassTurn& operator=(const PassTurn&) = delete;
  PassTurn() = default;
  ~PassTurn() { warm_up_running = false; }
};

// Looks at this one profile's game, whereas `warm_up_gate` stops for any game. A pass can
// therefore still sync mods while another profile is played, but goes no further.
bool profile_is_idle(const std::string& id) {
  return !launch_in_progress() && !launches_held() && game_state_is(id, "idle") && !game_has_process(id);
}

// Within a day the launch finds the assets fresh, well inside its own three days.
void refresh_assets(const VersionJson& version) {
  // The marker is written only after the downloads succeeded, so the next pass tries again after a
  // failure.
  if (asset_marker_fresh(version, kAssetMarkerAge)) return;
  auto assets = asset_download_tasks(version);
  if (assets && download_parallel_warmup(std::move(assets->tasks))) write_asset_marker(version);
}

// A failed mod sync or Fabric install is logged and the pass goes on; a missing version
// description ends it, because the assets and the Java runtime are both chosen from it.
void run_pass(const Profile& profile, const Config& settings) {
  const auto start = steady_now();
  // Called for its effect alone: without a session the rest can still be prepared.
  std::ignore = valid_session();
  const auto loader = normalize_loader(profile.loader);
  // A sync that holds the turn already brings the mods up to date; the warm-up does not queue behind it.
  if (const auto turn = loader == "vanilla" ? std::nullopt : ModTurn::try_take(profile.id)) {
    // A launch may have begun since the pass started; it syncs for itself.
    if (!profile_is_idle(profile.id)) return;
    if (auto synced =
            sync_profile_mods(*turn, profile.id, kModWindowSeconds, warm_up_log, [](std::uint64_t, std::uint64_t) {});
        !synced) {
      warm_up_log(fmt::format("mods: {}", error_text(synced.error())));
    }
  }
  if (warm_up_gate()) return;

  const auto version = load_version_json(profile.mc_version);
  if (!version) {
    warm_up_log(fmt::format("Minecraft {}: {}", profile.mc_version, error_text(version.error())));
    return;
  }
  if (loader == "fabric") {
    if (auto fabric = install_fabric_profile(profile.mc_version, versions_dir()); !fabric)
      warm_up_log(fmt::format("Fabric: {}", error_text(fabric.error())));
  }
  if (warm_up_gate()) return;
  refresh_assets(*version);
  if (warm_up_gate()) return;
  // A Java path in the settings replaces the managed runtime, so neither that runtime nor its
  // archive is prepared then.
  if (settings.java_path.empty()) {
    if (const auto java = ensure_java_runtime(runtime_component(*version))) build_java_class_cache(*java);
  }
  warm_up_log(fmt::format("{} is ready to start ({} ms)", profile.name, elapsed_since(start).count()));
}

/// Whether `inner` lies inside `outer`, name by name.
bool lies_inside(const Path& inner, const Path& outer) {
  // Splits a path into names, with backslashes read as slashes and empty pieces dropped. Where no
  // canonical form can be had, the path is taken as it is.
  const auto names = [](const Path& path) {
    // The pieces are views: the text that they point into must outlive them.
    const auto slashed = replace_all(platform::canonical_path(path).value_or(path).text(), "\\", "/");
    std::vector<std::string> pieces;
    for (const auto piece : split(slashed, '/')) {
      if (!piece.empty()) pieces.emplace_back(piece);
    }
    return pieces;
  };
  const auto in = names(inner);
  const auto out = names(outer);
  // With outer /r/runtime, /r/runtime/java is inside (three names, the first two equal), while
  // /r/runtime2/java and /r/runtime itself are not. The size test must come first: `std::equal`
  // reads as many names from `in` as `out` has.
  return in.size() > out.size() && std::equal(out.begin(), out.end(), in.begin());
}

std::optional<Path> jvm_folder(const Path& home) {
  if (const auto server = home / "bin" / "server"; is_directory(server)) return server;
  if (const auto server = home / "lib" / "server"; is_directory(server)) return server;
  return std::nullopt;
}

}  // namespace

bool warm_up_gate() { return launch_in_progress() || launches_held() || !game_running_or_starting().empty(); }

void build_java_class_cache(const Path& java) {
  // For home/bin/java this is home. The next test refuses a path too short to have two levels
  // above the program.
  const auto home = java.parent().parent();
  if (home.empty() || home == java.parent() || !lies_inside(home, runtime_dir())) return;
  const auto folder = jvm_folder(home);
  if (!folder) return;
  const auto archive = *folder / "classes.jsa";
  const auto marker = home / ".mirn-cds-failed";
  // The marker makes a failed attempt final for this runtime folder: while the file exists, no
  // pass tries again.
  if (is_file(archive) || is_file(marker)) return;
  const auto console_java = (home / "bin").child(platform::game_target().console_java);
  if (!console_java || !is_file(*console_java)) return;
  // Asked right before the costly step, for once the dump has started it is waited for to its end.
  if (warm_up_gate()) return;

  const auto start = steady_now();
  // At idle priority and without a window: the player should not notice it.
  auto dump =
      platform::spawn({.program = *console_java, .arguments = {"-Xshare:dump"}, .priority = platform::Priority::kIdle});
  // An exit code of 0 is not enough; the archive must exist as well. A program that could not be
  // started counts as a failure too and leaves the marker.
  if (dump && dump->process->wait() == 0 && is_file(archive)) {
    warm_up_log(
        fmt::format("Java class cache created ({} ms) - starts load Java faster now", elapsed_since(start).count()));
    return;
  }
  std::ignore = write_file(marker, kDumpFailed);
  warm_up_log("Java class cache could not be created - starts work as before");
}

void warm_up() {
  if (warm_up_running.exchange(true)) return;
  // Must stand after the exchange: made earlier, it would clear the flag of the other pass on the
  // early return.
  const PassTurn turn;
  const auto settings = settings_snapshot();
  const auto profile = std::ranges::find(settings.profiles, settings.selected_profile, &Profile::id);
  // An empty selection is refused by itself, even if some profile had an empty id.
  if (settings.selected_profile.empty() || profile == settings.profiles.end()) return;
  if (!profile_is_idle(profile->id)) return;
  run_pass(*profile, settings);
}

void warm_up_loop() {
  sleep_for(kFirstPass);
  for (;;) {
    // Read anew for each pass, so the switch also takes effect on a loop that is already running.
    if (scheduled_passes) warm_up();
    sleep_for(kBetweenPasses);
  }
}

void warm_up_thread() {
  sleep_for(kAfterGameExit);
  if (scheduled_passes) warm_up();
}

void allow_scheduled_warm_up(bool allowed) { scheduled_passes = allowed; }

void start_warm_up_thread() {
  // The flag is never reset, so a second call cannot start a second loop.
  if (warm_up_loop_started.exchange(true)) return;
  run_in_background(warm_up_loop);
}

}  // namespace mirn
