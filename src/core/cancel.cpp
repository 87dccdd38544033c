#include "core/cancel.h"

#include <algorithm>

namespace mirn {
namespace {

// MinGW frees a thread's storage before it runs the destructors of what lies there, so the slot is a plain pointer.
thread_local CancelToken* thread_token = nullptr;

}  // namespace

std::optional<CancelToken> set_thread_cancel_token(std::optional<CancelToken> token) {
  auto previous = current_cancel_token();
  delete thread_token;
  thread_token = token ? new CancelToken(std::move(*token)) : nullptr;
  return previous;
}

void restore_thread_cancel_token(std::optional<CancelToken> previous) { set_thread_cancel_token(std::move(previous)); }

std::optional<CancelToken> current_cancel_token() { return thread_token ? std::optional(*thread_token) : std::nullopt; }

Failure cancelled() { return Failure(Error{"cancelled", Cause::kCancelled}); }

Result<void> check_cancelled() {
  if (thread_token && thread_token->is_cancelled()) return cancelled();
  return {};
}

Result<void> sleep_cancellable(Milliseconds duration) {
  poll_until([] { return !check_cancelled(); }, duration, std::min(duration, 25ms));
  return check_cancelled();
}

}  // namespace mirn
