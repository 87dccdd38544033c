#include "config/builtin.h"

#include "core/deployment.h"
#include "platform/clock.h"

namespace mirn {

Config default_config() { return {}; }

OverlayConfig default_overlay_config() { return {}; }

std::vector<std::string> default_optional_mods() {
  std::vector<std::string> slugs;
  for (const auto& mod : kRecommendedMods) {
    if (mod.on_by_default) slugs.emplace_back(mod.slug);
  }
  return slugs;
}

Profile default_profile() {
  Profile profile;
  profile.id = kBuiltinProfileId;
  profile.name = "Mirn Client";
  profile.mc_version = kBuiltinGameVersion;
  profile.loader = "fabric";
  profile.optional = default_optional_mods();
  profile.created = unix_time_ms();
  profile.locked = true;
  return profile;
}

Partner make_partner(std::string_view id, std::string_view name, std::string_view host, std::string_view text,
                     std::string_view accent, std::string_view backend) {
  return {std::string(id),   std::string(name),   std::string(host),
          std::string(text), std::string(accent), std::string(backend)};
}

std::vector<Partner> builtin_partners() {
  return {
      make_partner("quarlix", "Quarlix", deployment_text("communityServer"), "Lobby, FFA, Lifesteal and Hardcore",
                   "#a259ff", "quarlix"),
      make_partner("tesmoor", "Tesmoor", deployment_text("tesmoorServer"), "Partner server", "#3fd26a", "tesmoor"),
      make_partner("fennlow", "Fennlow", deployment_text("fennlowServer"), "Partner server", "#42b7a8", ""),
  };
}

}  // namespace mirn
