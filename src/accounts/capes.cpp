/*
 * Reads and changes the active account's capes through the profile endpoints of the Minecraft
 * services. Both requests first get an account from valid_session, which may refresh its tokens,
 * and both turn a 200 reply into the page's form with parse_capes. Other statuses become error
 * texts for the player.
 */
#include "accounts/capes.h"

#include "accounts/minecraft_session.h"
#include "core/deployment.h"

namespace mirn {
namespace {

constexpr std::string_view kBusy = "Minecraft is busy - try again in a minute";

// The path brings its own leading slash: "/capes/active" ends as "/minecraft/profile/capes/active"
// after the base.
Result<std::string> profile_url(std::string_view path) {
  const auto& base = deployment_text("minecraftServicesUrl");
  if (base.empty()) return fail("deployment.json has no minecraftServicesUrl");
  return base + "/minecraft/profile" + std::string(path);
}

}  // namespace

Json parse_capes(const Json& profile) {
  Json capes = Json::array();
  std::string active;
  for (const auto& cape : as_list(member(profile, "capes"))) {
    const bool on = member(cape, "state") == "ACTIVE";
    // Should several capes be marked ACTIVE, each keeps its own flag and the last one gives the
    // id.
    if (on) active = as_text(member(cape, "id"));
    capes.push_back(Json{{"id", as_text(member(cape, "id"))},
                         {"alias", as_text(member(cape, "alias"))},
                         {"url", as_text(member(cape, "url"))},
                         {"active", on}});
  }
  return Json{{"capes", std::move(capes)}, {"active", active}};
}

Result<Json> list_capes() {
  const auto account = TRY(valid_session());
  const auto reply = TRY(get_minecraft_profile(account.access_token));
  if (reply.status == 200) return parse_capes(reply.body);
  if (reply.status == 429) return fail("{}", kBusy);
  return fail("Could not load your Minecraft capes ({})", reply.status);
}

Result<Json> set_active_cape(const std::string& id) {
  const auto account = TRY(valid_session());
  HttpRequest request{.method = id.empty() ? "DELETE" : "PUT", .url = TRY(profile_url("/capes/active"))};
  request.headers.push_back({"Authorization", fmt::format("Bearer {}", account.access_token)});
  if (!id.empty()) {
    request.headers.push_back({"Accept", "application/json"});
    request.headers.push_back({"Content-Type", "application/json"});
    request.body = to_json_text(Json{{"capeId", id}});
  }
  // Sent as not cancellable, so a cancel cannot leave it open whether the service made the change.
  const auto reply = send_service_request(std::move(request), false);
  if (!reply) return fail("Minecraft is not reachable right now");
  // The reply is read as a profile, so the new state needs no second request.
  if (reply->status == 200) return parse_capes(reply->body);
  if (reply->status == 400 || reply->status == 404) return fail("This account does not own that cape");
  if (reply->status == 429) return fail("{}", kBusy);
  return fail("Could not change your Minecraft cape ({})", reply->status);
}

}  // namespace mirn
