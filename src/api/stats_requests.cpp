/*
 * Turns the page's requests for statistics, tiers and leaderboards into calls to the community
 * services. Reading goes without a login, tiers through the cached call, and only the choice to be
 * hidden from the leaderboard is sent with one. Text from the page is URL-encoded before it joins
 * a path.
 */
#include "api/request.h"
#include "base/encoding.h"
#include "base/text.h"
#include "community/backend.h"
#include "community/shop.h"

namespace mirn {
namespace {

// The length of a UUID written with hyphens: 32 hexadecimal digits and 4 hyphens.
constexpr std::size_t kMaxUuid = 36;

Reply stats(const std::string& name) {
  // Without a name the parameter is left out altogether rather than sent empty.
  if (name.empty()) return service_request("GET", "/stats", std::nullopt);
  return service_request("GET", fmt::format("/stats?name={}", url_encode_component(name)), std::nullopt);
}

// The tier service is public: no login is sent and none is needed.
Reply tiers(const std::string& uuid) {
  const auto trimmed = trim(uuid);
  // Blanks around the id do not count towards the limit: 36 characters pass, 37 are refused before
  // a request is made.
  if (trimmed.empty() || trimmed.size() > kMaxUuid) return fail("log in to see your Stelmor tiers");
  return community_get_cached("GET", fmt::format("/tiers?uuid={}", url_encode_component(trimmed)), std::nullopt, false);
}

Reply tier_list() { return community_get_cached("GET", "/tiers/list?mode=overall&limit=100", std::nullopt, false); }

Reply leaderboard(const std::string& board) {
  const auto path = fmt::format("/leaderboard?board={}", url_encode_component(board.empty() ? "playtime" : board));
  return service_request("GET", path, std::nullopt);
}

Reply leaderboard_hidden(bool hidden) {
  return service_request_with_login("POST", "/me/leaderboard", Json{{"hidden", hidden}});
}

}  // namespace

RequestTable stats_requests() {
  return {
      {"stats", stats},
      {"tiers", tiers},
      {"tierList", tier_list},
      {"leaderboard", leaderboard},
      {"leaderboardHidden", leaderboard_hidden, {"leaderboardHidden"}},
  };
}

}  // namespace mirn
