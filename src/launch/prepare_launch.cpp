/*
 * Takes a profile from its folder on disk to a started game: it repairs and writes the instance's
 * files, syncs the mods, remembers the selection and then hands over to the official or the direct
 * route. Steps that the game can do without only report their failure, while those wrapped in
 * `TRY` end the launch. Queued client modules are applied before the sync, and the route is chosen
 * last, so both routes share all the preparation.
 */
#include "launch/prepare_launch.h"

#include "config/brand_and_shop_files.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/ui_events.h"
#include "game/registry.h"
#include "game/status.h"
#include "launch/client_files.h"
#include "launch/config_repair.h"
#include "launch/direct_launch.h"
#include "launch/game_start.h"
#include "launch/official_launch.h"
#include "mods/client_modules.h"
#include "mods/mod_sync.h"
#include "net/download.h"

namespace mirn {
namespace {

// A sync that succeeded this recently, with the same wishes, is trusted.
constexpr std::uint64_t kLaunchModWindowSeconds = 1800;

// Changes the live settings under their lock, not the snapshot that the launch works with, and
// saves before the lock is released.
Result<void> remember_selected(const std::string& profile_id) {
  auto settings = lock_settings();
  settings->selected_profile = profile_id;
  return save_config(*settings);
}

bool stop_requested(const std::string& profile_id) {
  return game_record(*lock_game_registry(), profile_id).stop_requested;
}

}  // namespace

bool takes_official_route(const LaunchRequest& request, const Config& settings) {
  return request.mode == "official" || settings.launch_mode == "official";
}

Result<void> prepare_and_launch(const Profile& profile, const Config& settings, const LaunchRequest& request) {
  const auto instance = instance_dir(profile.id);
  TRY(create_directories(instance));
  if (auto written = write_shop_settings(instance, settings.shop_coin_advancements); !written) {
    log_and_show(fmt::format("Could not write shop notification settings: {}", written.error().text));
  }
  repair_broken_configs(instance / "config");
  repair_broken_file(instance / "options.txt");
  write_client_files(instance, profile, settings);
  // Changes queued while the game ran; they stay queued when they could not be applied.
  if (auto applied = apply_pending_client_modules(profile.id); !applied) {
    log_line("Could not apply the queued client modules: {}", applied.error().text);
  }
  emit_status("Checking mods", 0, 1);
  const auto mods_start = steady_now();
  {
    // The turn is held for the sync alone; its scope ends before the timing is logged and the game
    // starts.
    const ModTurn turn(profile.id);
    TRY(sync_profile_mods(turn, profile.id, kLaunchModWindowSeconds, log_and_show,
                          [](std::uint64_t done, std::uint64_t total) { emit_status("Checking mods", done, total); }));
  }
  log_timing(profile.id, "mods", mods_start);
  save_verified_cache();
  // A stop may arrive while the sync still finishes with success, so it is looked up again before
  // the start action is written and the selection changes.
  if (stop_requested(profile.id)) return cancelled();

  const bool official = takes_official_route(request, settings);
  // Written for the direct route only, since a game from the official launcher is not watched
  // here.
  if (!official) write_console_switches(instance);
  if (auto written = write_start_action(instance, request); !written) {
    log_and_show(fmt::format("Could not write the start action: {}", written.error().text));
  }
  TRY(remember_selected(profile.id));
  if (official) {
    // The official launcher starts the game; we neither watch it nor keep it as ours.
    auto opened = launch_official(profile);
    // Set before the result is returned, so the profile turns idle whether or not the launcher
    // opened.
    set_game_state(profile.id, "idle", "");
    return opened;
  }
  return launch_direct(profile, request.join);
}

}  // namespace mirn
