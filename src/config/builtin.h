#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "config/config.h"

// What the settings fall back on: the defaults, the community's own profile, its partner servers and the recommended
// performance mods.

namespace mirn {

struct RecommendedMod {
  std::string_view slug;
  std::string_view name;
  std::string_view description;
  bool on_by_default;
};

inline constexpr std::array<RecommendedMod, 13> kRecommendedMods = {{
    {"sodium", "Sodium", "Much higher FPS (rendering engine)", true},
    {"sodium-extra", "Sodium Extra", "More video options for Sodium (particles, fog, animations, FPS display)", true},
    {"reeses-sodium-options", "Reese's Sodium Options", "The tidy video settings screen with search", true},
    {"lithium", "Lithium", "Faster game logic, fewer lag spikes", true},
    {"ferrite-core", "FerriteCore", "Uses less memory", true},
    {"entityculling", "Entity Culling", "Skips entities you can't see", true},
    {"immediatelyfast", "ImmediatelyFast", "Faster HUD, text and item drawing", true},
    {"dynamic-fps", "Dynamic FPS", "Saves power while the game is in the background", true},
    {"modernfix-mvus", "ModernFix", "Faster loading and resource reloads, less memory", true},
    {"c2me-fabric", "C2ME", "Much faster world generation and chunk loading (uses all CPU cores)", true},
    {"scalablelux", "ScalableLux", "Faster light calculation when chunks load", true},
    {"fastquit", "FastQuit", "Leaving a world is instant (it saves in the background)", true},
    {"modmenu", "Mod Menu", "A list of your installed mods", false},
}};

/// The game version of the community's own profile, and of the client jar whose textures the page shows.
inline constexpr std::string_view kBuiltinGameVersion = "1.21.11";

/// The id by which the load, the migrations and the requests know the community's own profile.
inline constexpr std::string_view kBuiltinProfileId = "quarlix";

/// The values of a missing key, before the load's repairs.
Config default_config();
OverlayConfig default_overlay_config();

/// The community's own profile, created now. New profiles start from it too.
Profile default_profile();

/// The slugs of the recommended mods that are on by default, in table order.
std::vector<std::string> default_optional_mods();

Partner make_partner(std::string_view id, std::string_view name, std::string_view host, std::string_view text,
                     std::string_view accent, std::string_view backend);

/// The community's server and its two partners, with the addresses of the deployment; an address may be empty.
std::vector<Partner> builtin_partners();

}  // namespace mirn
