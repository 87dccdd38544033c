#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/record.h"
#include "config/config.h"

// What the community publishes for every launcher: the remote configuration with its news, notice and partner
// servers, the news list for the page, and the client mod's current release.

namespace mirn {

struct RemoteConfig {
  std::vector<Json> news;
  std::string notice;
  std::vector<Partner> partners;
};

/// The release of the client mod for one game version, as the backend serves it.
struct ClientRelease {
  std::string version;
  std::string sha256;
  std::string url;
  std::string notes;

  void describe(Fields& fields) {
    fields.name("struct ClientRelease");
    fields.add("version", version);
    fields.add("sha256", sha256);
    fields.add("url", url);
    fields.add("notes", notes);
  }
};

/// Strict: an object without repeated members, `notice` a string, `news` an array, every partner readable.
/// Partners without id or name or with a host that is no host name are dropped, at most 24 stay, and a `backend`
/// other than "quarlix" or "tesmoor" is emptied; at most 60 news items stay.
Result<RemoteConfig> read_remote_config(std::string_view text);

/// `backendUrl` when it is an https address, else the deployment's backend; without a trailing '/'. For the remote
/// configuration only: what the launcher installs comes from `builtin_community_url`.
std::string backend_base_url();

/// One fetch of /launcher/config. A good one replaces the process's copy and announces a new notice; a failure
/// keeps the old copy and says nothing.
void fetch_remote_config();

/// The copy of the last good fetch, or none before the first.
std::optional<RemoteConfig> remote_config();

/// The background thread's body: 1.5 s after start-up the first `check_update` (marked as the start-up one by
/// `startup_check`), then every three hours the remote configuration and `check_update` again. Never returns.
void remote_config_loop(const std::function<void()>& check_update, std::atomic<bool>& startup_check);

/// From the first source that has some: the `newsUrl` setting, the remote configuration, the cached news of the last
/// seven days, the built-in items. Never fails.
Json news_items();

/// The release for the game version, from the deployment's backend only, refused without an https link or a SHA-256 of
/// 64 hexadecimal digits. A path starting with '/' is taken as one on the backend.
Result<ClientRelease> client_release(std::string_view game_version);

}  // namespace mirn
