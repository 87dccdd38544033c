#pragma once

#include <cstdint>

// The order in which the player acted. Page requests are numbered on the UI thread as they arrive, so two requests
// of different lanes compare as the player sent them, whichever of their workers runs first.

namespace mirn {

/// A number above every number given before. Any thread.
std::uint64_t next_action_order();

/// The number of the page request that this thread runs; outside one, a new number.
std::uint64_t action_order();

/// Makes `order` this thread's action for as long as it lives.
class [[nodiscard]] ActionOrderScope {
 public:
  explicit ActionOrderScope(std::uint64_t order);
  ~ActionOrderScope();
  ActionOrderScope(const ActionOrderScope&) = delete;
  ActionOrderScope& operator=(const ActionOrderScope&) = delete;

 private:
  std::uint64_t outer_;
};

}  // namespace mirn
