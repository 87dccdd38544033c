#pragma once

#include <string>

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

}  // namespace mirn
