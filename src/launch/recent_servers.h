#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "config/config.h"

// The servers that games joined, newest first, as the play view offers them again.

namespace mirn {

inline constexpr std::size_t kMaxRecentServers = 6;

/// The address of a "Connecting to {host}, {port}" line: the host in lower case without trailing dots, and
/// ":{port}" unless the port is 25565. Nothing for a line without one, or for a host of 0 or over 255 characters.
std::optional<std::string> joined_server(std::string_view line);

/// The community's or a partner's name for the host, else the host itself.
std::string recent_server_name(std::string_view host, const Config& settings);

/// `entry` first, then the old entries of other hosts (by ASCII case), at most `kMaxRecentServers` in all.
std::vector<Json> with_recent_server(Json entry, const std::vector<Json>& servers);

/// Thread body: puts the join into the settings and, once they are saved, tells the page.
void record_recent_server(const std::string& host, const std::string& profile);

}  // namespace mirn
