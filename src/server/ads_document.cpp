/*
 * Replaces the `link` of each ad slot with a `url` built from the host that a lookup returns; the
 * one-argument form looks it up in the deployment.
 */
#include "server/ads_document.h"

#include <algorithm>

#include "base/text.h"
#include "core/deployment.h"

namespace mirn {
namespace {

bool is_plain_host(std::string_view host) {
  // A ':' or '/' fails the test, so a value with a scheme, port or path gives no `url`.
  return !host.empty() &&
         std::ranges::all_of(host, [](char c) { return is_ascii_alphanumeric(c) || c == '-' || c == '.'; });
}

}  // namespace

Json ads_with_links(Json ads, const DeploymentLookup& lookup) {
  if (!ads.is_object() || !member(ads, "slots").is_array()) return ads;
  for (auto& slot : ads["slots"]) {
    if (!slot.is_object()) continue;
    const auto& key = member(slot, "link");
    const auto host = key.is_string() ? lookup(key.get<std::string>()) : std::string();
    slot.erase("link");
    // A `url` that the slot already had goes too, so a failed lookup leaves none behind.
    slot.erase("url");
    if (is_plain_host(host)) slot["url"] = "https://" + host + "/";
  }
  return ads;
}

}  // namespace mirn

namespace mirn {

Json ads_with_links(Json ads) {
  return ads_with_links(std::move(ads), [](std::string_view key) { return deployment_text(key); });
}

}  // namespace mirn
