#pragma once

#include <optional>
#include <string>
#include <utility>

#include "base/record.h"

namespace mirn {

/// What the page asks for when it starts a game. An empty `profileId` means the selected profile.
struct LaunchRequest {
  std::string profile_id;
  std::string action;  ///< These three are handed to the in-game client mod.
  std::string join;
  std::string queue_mode;
  std::string mode;  ///< "official" asks for the route through the official launcher.

  void describe(Fields& fields) {
    fields.add("profileId", profile_id);
    fields.add("action", action);
    fields.add("join", join);
    fields.add("queueMode", queue_mode);
    fields.add("mode", mode);
  }
};

/// Strict about types and repeated keys, lenient about missing ones. Callers go on with the defaults on failure.
inline Result<LaunchRequest> read_launch_request(const Json& value) { return from_value<LaunchRequest>(value); }

/// The request with an empty `profile_id` replaced by the selected profile, which may be empty too.
LaunchRequest with_selected_profile(LaunchRequest request);

/// True from the bridge's acceptance of a launch until its `run_launch_request` has returned. At most one launch is
/// prepared at a time, whichever the profile.
bool launch_in_progress();

/// The bridge's test on the UI thread, before the request goes to a worker. Refuses while a launch is prepared, a
/// `LaunchHold` of every profile or of this one is held or the profile's game is not idle, and a profile that the
/// settings lack; otherwise marks the launch in progress and the profile "starting". An accepted launch ends with
/// `run_launch_request`, or `abandon_launch` when that never runs.
Result<void> accept_launch(const std::string& profile_id);
void abandon_launch(const std::string& profile_id);

/// While it lives, no game of its profile, or of any profile for a hold of every profile, is being prepared or
/// running and no such launch is accepted, so that work on the profile cannot pull it from under a game. The holder
/// may take the settings lock; it must not wait for a launch or a game. Several holds may live at once.
class [[nodiscard]] LaunchHold {
 public:
  LaunchHold(LaunchHold&& other) noexcept
      : profile_(std::move(other.profile_)), every_(other.every_), held_(std::exchange(other.held_, false)) {}
  LaunchHold(const LaunchHold&) = delete;
  LaunchHold& operator=(const LaunchHold&) = delete;
  LaunchHold& operator=(LaunchHold&&) = delete;
  ~LaunchHold();

 private:
  friend Result<LaunchHold> hold_off_launches();
  friend std::optional<LaunchHold> hold_off_launches_of(const std::string& profile_id);
  LaunchHold(std::string profile, bool every) : profile_(std::move(profile)), every_(every) {}
  std::string profile_;
  bool every_;
  bool held_ = true;
};

/// A hold of every profile. Fails with "close Minecraft first" while a launch is prepared or any game is active.
/// Any thread; the check and the hold are one step against `accept_launch`.
Result<LaunchHold> hold_off_launches();

/// A hold of one profile; launches of the others go on. Empty while that profile's launch is prepared or its game is
/// active, so that the caller refuses in its own words. Any thread; one step against `accept_launch` as above.
std::optional<LaunchHold> hold_off_launches_of(const std::string& profile_id);

/// True while any `LaunchHold` lives. Any thread.
bool launches_held();

/// Prepares the instance and starts the game, on the request's worker thread with the game's cancel token installed.
/// Returns once the game's process runs. Fails with "profile \"{}\" not found", "{} is already running - ...",
/// "cancelled" or the error of the step that ended the launch; a failed start never stays "starting".
Result<void> run_launch_request(const LaunchRequest& request);

/// Thread body for `closeOnLaunch`: quits the launcher 1.5 s after no game is "starting" any more, or after 300 s.
/// The games keep running.
void launch_watchdog();

}  // namespace mirn
