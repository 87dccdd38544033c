#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"

// The launcher's own update check against the community's update service. It runs on the remote-configuration
// thread and on request workers, one at a time, and blocks for the length of a download it starts.

namespace mirn {

/// What the update service says of the newest release of a channel. Every key is optional.
struct LauncherRelease {
  std::string version;
  std::string url;
  std::string sha256;
  std::uint64_t size = 0;  ///< 0: not given.
  std::string notes;
};

/// Fails with "{key} is no {type}" when a key has the wrong type, or when the document is no object.
Result<LauncherRelease> read_launcher_release(const Json& value);

/// Whether an unforced check may skip the service: the last "latest" result of `launcher-check.json` is younger
/// than 15 minutes and was for the same own version, channel and backend.
bool check_is_throttled(const Json& record, std::string_view channel, std::string_view backend, std::int64_t now_ms);

/// The one way into the check. Returns at once when a check runs or this run staged an update. The page sees every
/// step as an `update` event; the error is the detailed text.
Result<void> check_update_once(bool forced);

}  // namespace mirn
