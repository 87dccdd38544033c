#pragma once

#include <array>

#include "api/request.h"

namespace mirn {

// Each is defined in the file of the same name.
RequestTable bridge_requests();
RequestTable net_requests();
RequestTable window_requests();
RequestTable diagnostics_requests();
RequestTable system_requests();
RequestTable settings_requests();
RequestTable profile_requests();
RequestTable folder_requests();
RequestTable loader_requests();
RequestTable catalogue_requests();
RequestTable account_requests();
RequestTable game_requests();
RequestTable mod_requests();
RequestTable pack_requests();
RequestTable legacy_requests();
RequestTable updater_requests();
RequestTable skin_requests();
RequestTable world_requests();
RequestTable bedrock_requests();
RequestTable hosting_requests();
RequestTable shop_requests();
RequestTable media_requests();
RequestTable instant_replay_requests();
RequestTable community_requests();
RequestTable overlay_requests();
RequestTable server_requests();
RequestTable discord_requests();
RequestTable stats_requests();
RequestTable scene_requests();

/// The first level of method names: the launcher's own features.
inline constexpr auto kFeatures = std::to_array({
    bridge_requests,  net_requests,     window_requests, diagnostics_requests,    system_requests,    settings_requests,
    profile_requests, folder_requests,  loader_requests, catalogue_requests,      account_requests,   game_requests,
    mod_requests,     pack_requests,    legacy_requests, updater_requests,        skin_requests,      world_requests,
    bedrock_requests, hosting_requests, media_requests,  instant_replay_requests, community_requests, overlay_requests,
    server_requests,  discord_requests, scene_requests,
});

/// The second level, asked only for names that the first does not know: the community's shop, wardrobe, stats and
/// tier list. Their handlers read the same three values (text 1, text 2, flag 1), which positional parameters give.
inline constexpr auto kCommunityFeatures = std::to_array({
    shop_requests,
    stats_requests,
});

}  // namespace mirn
