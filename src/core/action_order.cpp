/*
 * Hands out rising numbers from one process-wide counter and remembers per thread the one in
 * force. Zero can mean "none" because the first number given is 1. Scopes nest, each restoring the
 * outer number.
 */
#include "core/action_order.h"

#include <atomic>

namespace mirn {
namespace {

std::atomic<std::uint64_t> last_order = 0;
thread_local std::uint64_t current_order = 0;

}  // namespace

std::uint64_t next_action_order() { return ++last_order; }

std::uint64_t action_order() { return current_order != 0 ? current_order : next_action_order(); }

ActionOrderScope::ActionOrderScope(std::uint64_t order) : outer_(current_order) { current_order = order; }

ActionOrderScope::~ActionOrderScope() { current_order = outer_; }

}  // namespace mirn
