#include "config/client_mod.h"

#include <algorithm>

#include "base/text.h"

namespace mirn {

std::string normalize_loader(std::string_view loader) {
  auto name = to_lower(trim(loader));
  for (const std::string_view known : {"vanilla", "quilt", "forge", "neoforge"}) {
    if (name == known) return name;
  }
  return "fabric";
}

bool client_mod_supported(std::string_view loader, std::string_view mc_version) {
  return normalize_loader(loader) == "fabric" &&
         (mc_version.empty() || std::ranges::find(kClientModVersions, mc_version) != kClientModVersions.end());
}

}  // namespace mirn
