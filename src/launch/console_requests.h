#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/path.h"

// What the console page may ask of its own process. Replies go back as the page event `rpc`.

namespace mirn {

struct ConsoleRequest {
  std::string method;
  std::string profile_name;
  std::string first_argument;
  Path instance;
  std::int64_t number = 0;
  std::int64_t id = 0;
};

/// Nothing when the body is not JSON; any other value than an object gives a request with all defaults.
std::optional<ConsoleRequest> read_console_request(std::string_view body, std::string_view profile_name,
                                                   const Path& instance);

/// The message handler of the console's webview, UI thread: messages from other pages than `port`'s and bodies
/// that do not parse are dropped; every other one gets its own thread and exactly one reply.
void handle_console_ipc(std::string_view profile_name, const Path& instance, std::uint16_t port,
                        std::string_view source_url, std::string_view body);

/// The body of a request's thread; sends the reply.
void handle_console_request(const ConsoleRequest& request);

/// The reply's data for the `rpc` event, whose keys the page reads in this order.
Json console_reply(std::int64_t id, const Result<Json>& result);

/// The host part of an https link: up to the first '/', '?' or '#'. Nothing for any other link.
std::optional<std::string> https_link_host(std::string_view link);

/// The community's web domain and its sub-domains, and Discord's two domains exactly, in any letter case. A host with
/// anything but letters, digits, '-' and '.' is refused, and an empty domain allows none of the community's.
bool is_allowed_link(std::string_view host, std::string_view community_domain);
bool is_allowed_link(std::string_view host);

}  // namespace mirn
