#pragma once

#include <cstddef>

#include "base/result.h"
#include "platform/clock.h"

// The order in which a connection tries the addresses that a name resolves to. Shared by both systems' sockets.

namespace mirn::platform {

/// Calls `attempt(index, share)` for each of `count` addresses in turn until one succeeds, all within `limit`. Each
/// address gets an equal share of the time that is left, so one that never answers (IPv6 on a network that drops
/// it) leaves time for the next. Fails with the last attempt's error, or "timed out" when no time is left.
template <class Attempt>
auto connect_in_turn(std::size_t count, Milliseconds limit, Attempt attempt) -> decltype(attempt(0, limit)) {
  const auto start = steady_now();
  Error last{"timed out"};
  for (std::size_t index = 0; index < count; ++index) {
    const auto left = limit - elapsed_since(start);
    if (left <= 0ms) break;
    const auto share = left / static_cast<Milliseconds::rep>(count - index);
    auto connected = attempt(index, share > 0ms ? share : left);
    if (connected) return connected;
    last = std::move(connected.error());
  }
  return Failure(std::move(last));
}

}  // namespace mirn::platform
