/*
 * Passes the page's name on as the Discord activity, one update at a time.
 */
#include "api/request.h"
#include "community/discord.h"

namespace mirn {

RequestTable discord_requests() {
  return {
      {"presence", [](const std::string& page) { set_page_activity(page); }, {"presence"}},
  };
}

}  // namespace mirn
