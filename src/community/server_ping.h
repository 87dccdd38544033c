#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/record.h"
#include "platform/sockets.h"

// The status of a Minecraft server: asked of the server itself with the game's server-list ping, or of the
// community backend for the community's own servers. Any thread; no shared state. A ping blocks its caller for at
// most 4 s to connect and 5 s for each send or receive, besides name lookups.

namespace mirn {

/// One server's answer; the empty record stands for a server that is offline or unknown.
struct ServerStatus {
  bool online = false;
  std::int64_t players = 0;
  std::int64_t max_players = 0;
  std::string version;
  std::string motd;  ///< Plain text, without formatting codes.
  std::int64_t ping_ms = 0;
  std::string favicon;  ///< A PNG data address, or empty.

  void describe(Fields& fields) {
    fields.name("struct ServerStatus");
    fields.add("online", online);
    fields.add("players", players);
    fields.add("maxPlayers", max_players);
    fields.add("version", version);
    fields.add("motd", motd);
    fields.add("pingMs", ping_ms);
    fields.add("favicon", favicon);
  }

  bool operator==(const ServerStatus&) const = default;
};

/// The SRV lookup that a ping makes when the address has no port.
using SrvLookup = std::function<std::optional<platform::ServiceTarget>(const std::string& name)>;

/// Pings "host" or "host:port" directly. Never fails: every failure is the offline status.
ServerStatus ping_server(std::string_view address);
/// The same with another SRV lookup in place of the system's DNS client.
ServerStatus ping_server(std::string_view address, const SrvLookup& lookup_srv);

/// Asks the backend's /status for `server_id` (its cached answer of the last 7 days while it cannot be reached),
/// and pings `address` only when the backend gives no answer. Never fails.
ServerStatus brand_server_status(std::string_view server_id, std::string_view address);

Json server_status_json(const ServerStatus& status);

/// The game protocol's variable-length integer, read a byte at a time from `next` (none at an end or a failure).
std::optional<std::int32_t> decode_varint(const std::function<std::optional<std::uint8_t>()>& next);

/// A server description as plain text: `text` and the `extra` parts, joined, without '§' codes.
std::string flatten_motd(const Json& description);

/// The favicon when it is a PNG data address shorter than 200,000 bytes.
std::optional<std::string> checked_favicon(const std::optional<std::string>& favicon);

}  // namespace mirn
