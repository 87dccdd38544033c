#pragma once

#include <string_view>

#include "accounts/account_store.h"

namespace mirn {

/// Puts the skin that the player equipped on the account, then the profile's saved skin in the game's own skin
/// cache for this machine only. Reports each outcome and never fails the launch.
void apply_skins_before_launch(std::string_view profile_id, const Account& account);

/// Copies the profile's saved skin over the account's current skin in assets/skins.
Result<void> apply_saved_local_skin(std::string_view profile_id, const Account& account);

}  // namespace mirn
