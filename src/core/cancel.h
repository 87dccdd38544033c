#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "base/result.h"
#include "platform/clock.h"

// Long operations stop by asking: each thread knows the token of the operation that it works for.

namespace mirn {

/// One flag that all copies share. It is set once and never cleared.
class CancelToken {
 public:
  void cancel() const { flag_->store(true, std::memory_order_relaxed); }
  bool is_cancelled() const { return flag_->load(std::memory_order_relaxed); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_ = std::make_shared<std::atomic<bool>>(false);
};

/// Makes `token` this thread's and returns the one before. Nothing switches cancellation off.
std::optional<CancelToken> set_thread_cancel_token(std::optional<CancelToken> token);
void restore_thread_cancel_token(std::optional<CancelToken> previous);
std::optional<CancelToken> current_cancel_token();

/// Installs a token until the scope ends.
class [[nodiscard]] CancelScope {
 public:
  explicit CancelScope(std::optional<CancelToken> token) : previous_(set_thread_cancel_token(std::move(token))) {}
  CancelScope(const CancelScope&) = delete;
  CancelScope& operator=(const CancelScope&) = delete;
  ~CancelScope() { restore_thread_cancel_token(std::move(previous_)); }

 private:
  std::optional<CancelToken> previous_;
};

/// The error "cancelled".
Failure cancelled();

/// Fails with "cancelled" once this thread's token is set.
Result<void> check_cancelled();

/// A pause that a cancellation cuts short.
Result<void> sleep_cancellable(Milliseconds duration);

}  // namespace mirn
