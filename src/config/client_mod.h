#pragma once

#include <array>
#include <string>
#include <string_view>

// Which profiles the community's client mod can run in.

namespace mirn {

/// In the order the player is told them.
inline constexpr std::array<std::string_view, 4> kClientModVersions = {"1.21.11", "26.1.2", "26.2", "26.3"};

/// "vanilla", "quilt", "forge" or "neoforge" when the trimmed, lower-cased name is one of them, else "fabric".
std::string normalize_loader(std::string_view loader);

/// Fabric (any unknown loader counts as Fabric) on an empty version or one of `kClientModVersions`.
bool client_mod_supported(std::string_view loader, std::string_view mc_version);

}  // namespace mirn
