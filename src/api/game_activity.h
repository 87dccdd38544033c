#pragma once

#include <string_view>

namespace mirn {

/// True while a game of the profile, or of any profile when the id is empty, is being prepared, starting or
/// running, with or without a process yet. Changes of settings that a game reads wait for false. Any thread.
bool game_active(std::string_view profile_id = {});

}  // namespace mirn
