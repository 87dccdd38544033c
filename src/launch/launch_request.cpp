#include "launch/launch_request.h"

#include <map>
#include <mutex>

#include "config/settings_store.h"
#include "core/ui_events.h"
#include "game/registry.h"
#include "launch/game_watchers.h"
#include "launch/prepare_launch.h"

namespace mirn {
namespace {

// Its own lock, taken before the registry's and the settings lock and never while either is held, so that the
// bridge can hold it across registry calls and a settings read.
std::mutex launch_flag_mutex;
bool launch_flag = false;
std::string launching_profile;
int launch_holds = 0;
std::map<std::string, int, std::less<>> profile_holds;

void end_launch(const std::string& profile) {
  if (game_state_is(profile, "starting") && !game_has_process(profile)) set_game_state(profile, "idle", "");
  const std::lock_guard lock(launch_flag_mutex);
  launch_flag = false;
  launching_profile.clear();
}

// Clears the flag on every way out of a launch, also when a step throws.
class [[nodiscard]] ResetStartingGuard {
 public:
  explicit ResetStartingGuard(std::string profile) : profile_(std::move(profile)) {}
  ResetStartingGuard(const ResetStartingGuard&) = delete;
  ResetStartingGuard& operator=(const ResetStartingGuard&) = delete;
  ~ResetStartingGuard() { end_launch(profile_); }

 private:
  std::string profile_;
};

std::optional<Profile> find_profile_copy(const Config& config, const std::string& id) {
  if (const auto* profile = find_profile(config, id)) return *profile;
  return std::nullopt;
}

// A start that the user stopped ends like a game that was stopped, besides the error reply.
void settle_failed_start(const std::string& profile) {
  if (game_state_is(profile, "starting")) set_game_state(profile, "idle", "");
  const bool stopped = game_record(*lock_game_registry(), profile).stop_requested;
  if (!stopped || game_has_process(profile)) return;
  set_game_state(profile, "idle", "");
  Json exit = Json::object();
  exit["ok"] = true;
  exit["cancelled"] = true;
  exit["profile"] = profile;
  emit_page_event("gameExit", exit);
}

Result<void> launch_profile(const LaunchRequest& request, const Config& settings) {
  const auto profile = find_profile_copy(settings, request.profile_id);
  if (!profile) return fail("profile \"{}\" not found", request.profile_id);
  if (!game_state_is(profile->id, "starting")) {
    return fail("{} is already running - start another profile to play two games at once", profile->name);
  }
  TRY(check_cancelled());
  process_game_lines(profile->id,
                     {fmt::format("[Launcher] Starting {} (Minecraft {})", profile->name, profile->mc_version)});
  set_game_state(profile->id, "starting", "Preparing");
  return prepare_and_launch(*profile, settings, request);
}

}  // namespace

LaunchRequest with_selected_profile(LaunchRequest request) {
  if (request.profile_id.empty()) request.profile_id = lock_settings()->selected_profile;
  return request;
}

bool launch_in_progress() {
  const std::lock_guard lock(launch_flag_mutex);
  return launch_flag;
}

Result<void> accept_launch(const std::string& profile_id) {
  const std::lock_guard lock(launch_flag_mutex);
  if (launch_flag || !game_state_is(profile_id, "idle")) {
    return fail("a game is already being prepared or this profile is running");
  }
  if (launch_holds > 0) return fail("the settings are being restored - try again in a moment");
  if (profile_holds.contains(profile_id)) return fail("this profile is being changed - try again in a moment");
  if (!find_profile(settings_snapshot(), profile_id)) return fail("unknown profile");
  launch_flag = true;
  launching_profile = profile_id;
  register_launch(profile_id);
  set_game_state(profile_id, "starting", "Preparing");
  return {};
}

void abandon_launch(const std::string& profile_id) { end_launch(profile_id); }

LaunchHold::~LaunchHold() {
  if (!held_) return;
  const std::lock_guard lock(launch_flag_mutex);
  if (every_) {
    --launch_holds;
    return;
  }
  if (const auto found = profile_holds.find(profile_); found != profile_holds.end() && --found->second == 0) {
    profile_holds.erase(found);
  }
}

Result<LaunchHold> hold_off_launches() {
  const std::lock_guard lock(launch_flag_mutex);
  // A game that runs without a launch in progress is active in the registry.
  if (launch_flag || !any_game_in_state("idle")) return fail("close Minecraft first");
  ++launch_holds;
  return LaunchHold({}, true);
}

std::optional<LaunchHold> hold_off_launches_of(const std::string& profile_id) {
  const std::lock_guard lock(launch_flag_mutex);
  // A failed start turns idle a moment before its launch has ended.
  if ((launch_flag && launching_profile == profile_id) || !game_state_is(profile_id, "idle")) return std::nullopt;
  ++profile_holds[profile_id];
  return LaunchHold(profile_id, false);
}

bool launches_held() {
  const std::lock_guard lock(launch_flag_mutex);
  return launch_holds > 0 || !profile_holds.empty();
}

Result<void> run_launch_request(const LaunchRequest& request) {
  // Declared first, so that it runs last: after the token is put back.
  const ResetStartingGuard guard(request.profile_id);
  const CancelScope scope(game_cancel_token(request.profile_id));
  const auto settings = settings_snapshot();
  auto launched = launch_profile(request, settings);
  if (!launched) settle_failed_start(request.profile_id);
  return launched;
}

void launch_watchdog() {
  const auto deadline = steady_now() + 300s;
  while (steady_now() < deadline && any_game_in_state("starting")) sleep_for(500ms);
  sleep_for(1500ms);
  send_ui_command(Quit{});
}

}  // namespace mirn
