#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

// When the system cannot resolve a host, public DNS-over-HTTPS resolvers, reached by their addresses, are asked
// instead. Their answers are kept for ten minutes. Any thread.

namespace mirn {

struct ResolvedHost {
  std::string host;  ///< As the URL wrote it.
  int port = 0;
  std::vector<std::string> addresses;  ///< At most 8.
};

/// For a URL whose host the system resolver did not find. Nothing for hosts that are addresses or "localhost", and
/// when neither resolver answers with an address; the caller then keeps the system's failure. Logs each answer.
std::optional<ResolvedHost> dns_fallback(std::string_view url);

/// The A records of a resolver's JSON answer, in order; empty when there are none.
std::vector<std::string> doh_answer_addresses(const Json& answer);

/// Dotted decimal IPv4 or textual IPv6, without brackets.
bool is_ip_address(std::string_view text);

}  // namespace mirn
