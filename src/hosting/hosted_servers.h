#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "config/config.h"

// The player's list of local servers in the settings, and each server's folder under servers/ in the data folder.
// Requests run on any worker thread; these take the settings lock for short sections and ask the running-server
// registry inside it, never the reverse.

namespace mirn {

/// Where every server's files live, and the version that a new server gets.
inline constexpr std::string_view kHostedServerVersion = "1.21.11";
inline constexpr std::string_view kMinecraftEulaUrl = "https://aka.ms/MinecraftEULA";

/// `sanitize_id` of the id inside servers/ of the data folder. Creates nothing.
Path hosted_server_dir(std::string_view id);
/// A copy of the first record with exactly this id.
std::optional<HostedServer> find_hosted_server(std::string_view id);

/// {servers: [record + state], lan}.
Json list_hosted_servers();
/// Fails with "please enter a name", "unknown server type", "you have to accept the Minecraft EULA to host a
/// server", "the port must be between 1024 and 65535", or the text of a failed folder, file or settings write.
Result<Json> create_hosted_server(std::string_view name, std::string_view type, std::int64_t port,
                                  std::int64_t memory_mb, bool eula_accepted);
/// Fails with "stop the server first", "unknown server" or the text of a failed save. The folder stays.
Result<Json> delete_hosted_server(const std::string& id);
/// Fails with the text of a failed save.
Result<Json> pin_hosted_server(const std::string& id, bool pinned);
/// Fails with "unknown server" or the text of the file explorer's start.
Result<void> open_hosted_server_folder(const std::string& id);

// The rules of a new record, for their tests.

/// Trimmed and cut to 32 characters.
std::string hosted_server_name(std::string_view typed);
bool is_hosted_server_type(std::string_view type);
/// 25565, or the first port above it that no server of the list has.
std::int64_t first_free_server_port(const std::vector<std::int64_t>& taken);
/// The lower-case `sanitize_id` of the name, with "-2", "-3" ... until no record has it.
std::string new_hosted_server_id(std::string_view name, const std::vector<HostedServer>& servers);
/// `server.properties` with its port line set to `port`; a text without one gets it first. Keeps every other line.
std::string with_server_port(std::string_view properties, std::int64_t port);

}  // namespace mirn
