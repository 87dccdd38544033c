#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "config/config.h"
#include "platform/sockets.h"

// The launcher's activity in the Discord client on this machine, through Discord's local IPC endpoint. One update
// at a time holds the Discord lock across its whole exchange; each read and write gives up after a few seconds, so a
// Discord that takes the connection and never answers costs one failed update. Off without an application id.

namespace mirn {

/// Minecraft for Windows, as start-up probes it.
struct BedrockPlay {
  bool running = false;
  std::optional<std::int64_t> started_ms;  ///< Unix milliseconds.
};
using BedrockProbe = BedrockPlay (*)();

/// Everything the activity is made of.
struct PresenceFacts {
  bool off = false;  ///< `noDiscord`, or the online status OFFLINE.
  std::string game_state = "idle";
  std::optional<Profile> profile;  ///< The primary game's profile, when it still exists.
  std::optional<std::int64_t> game_since;
  BedrockPlay bedrock;
  bool overlay = false;
  std::string page = "home";
  std::int64_t launcher_since = 0;
  std::string version;
  std::string website;  ///< Empty: no button.
};

/// The activity object, or none to clear the presence.
std::optional<Json> discord_activity(const PresenceFacts& facts);

/// The text of a page key of the page table, or none.
std::optional<std::string_view> page_activity_text(std::string_view key);

/// Header (opcode, length, both 32-bit little-endian) and compact body, written at once.
Result<void> discord_write_frame(platform::LocalChannel& pipe, std::uint32_t opcode, const Json& body);
/// Fails on an error, the end of the stream, or a length above 1 MiB.
Result<std::pair<std::uint32_t, std::string>> discord_read_frame(platform::LocalChannel& pipe);

/// One update: sends the activity when it changed since Discord last acknowledged one.
void discord_presence_update();

/// Remembers the page when it has a text, and updates on a thread of its own.
void set_page_activity(std::string_view key);

/// Starts the 15-second loop, and an update after every game-state change. Once, at start-up.
void start_discord_presence(BedrockProbe probe);

}  // namespace mirn
