#include "api/request.h"
#include "base/encoding.h"
#include "community/shop.h"

namespace mirn {
namespace {

// Each reads what it needs of (text 1, text 2, flag 1): `read` gives "" and false for what is missing or mistyped.

Reply wardrobe_get() { return service_request("GET", "/wardrobe", std::nullopt); }

Reply wardrobe_set(const std::string& wardrobe) {
  auto parsed = parse_json(wardrobe);
  if (!parsed || !parsed->is_object()) return fail("invalid wardrobe");
  return service_request("PUT", "/wardrobe", *parsed);
}

Reply profile(const std::string& name) {
  if (name.empty()) return service_request("GET", "/me/profile", std::nullopt);
  return service_request("GET", fmt::format("/profile?name={}", url_encode_component(name)), std::nullopt);
}

Reply profile_visibility(bool visible) {
  return service_request_with_login("POST", "/me/profile", Json{{"public", visible}});
}

Reply shop_state() { return service_request("GET", "/shop", std::nullopt); }

Reply shop_achievements() { return service_request("GET", "/achievements", std::nullopt); }

Reply shop_daily() { return service_request("POST", "/shop/daily", Json::object()); }

Reply shop_bundle(const std::string& id) {
  return service_request_with_login("POST", "/shop/bundle", Json{{"id", id}});
}

Reply shop_claim(const std::string& id) { return service_request_with_login("POST", "/shop/claim", Json{{"id", id}}); }

Reply shop_gift(const std::string& id, const std::string& to) {
  return service_request_with_login("POST", "/shop/gift", Json{{"id", id}, {"to", to}});
}

Reply claim_cape(const Json& /*profile*/, const std::string& id) {
  return service_request("POST", "/shop/claim", Json{{"id", id}});
}

Reply cape_claims() {
  const auto shop = TRY(service_request("GET", "/shop", std::nullopt));
  return filter_owned_cape_ids(member(shop, "items"));
}

}  // namespace

RequestTable shop_requests() {
  return {
      {"wardrobeGet", wardrobe_get}, {"wardrobeSet", wardrobe_set, {"wardrobe"}},
      {"profile", profile},          {"profileVisibility", profile_visibility, {"profileVisibility"}},
      {"shopState", shop_state},     {"shopAchievements", shop_achievements},
      {"shopDaily", shop_daily},     {"shopBundle", shop_bundle},
      {"shopClaim", shop_claim},     {"shopGift", shop_gift},
      {"claimCape", claim_cape},     {"capeClaims", cape_claims},
  };
}

}  // namespace mirn
