#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json.h"
#include "config/config.h"

// The in-game client mod asks the launcher to show one of its pages by writing `open-request.json` into the data
// folder. The launcher deletes the file before it looks at it, so that each request is seen once.

namespace mirn {

/// What a request file asks for once checked; `game` still as written.
struct OpenRequest {
  std::string page;
  std::string account_id;
  std::string action;  ///< "add", "switch", "logout" or empty.
  std::string game;
};

/// Nothing for text that is no request object, names no known page, or is more than two minutes old.
std::optional<OpenRequest> read_open_request(std::string_view text, std::int64_t now_ms);

/// '/' made '\', without the separators at the end. Nothing else changes, letter case included.
std::string normalize_path_separators(std::string_view path);

/// The id of the first profile whose instance folder is `game`; empty when none is or `game` is empty.
std::string profile_for_game_folder(std::string_view game, std::span<const Profile> profiles);

/// The page event `open` of a request.
Json open_event(const OpenRequest& request, std::string_view profile);

/// One look at the request file. Any thread; for the watcher and its tests.
void poll_open_request();

/// Thread body: a look every second, from 3 s after start-up on. Never returns.
[[noreturn]] void open_request_watcher();

}  // namespace mirn
