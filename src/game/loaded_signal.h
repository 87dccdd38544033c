#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/clock.h"

namespace mirn {

/// A channel of messages without data: the output watcher sends once the game has loaded, the window watcher waits.
/// Any thread.
class LoadedSignal {
 public:
  void send() {
    {
      const std::lock_guard lock(mutex_);
      ++messages_;
    }
    ready_.notify_all();
  }

  /// Takes one message; false when none came within `timeout`.
  bool wait_for(Milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_for(lock, timeout, [&] { return messages_ > 0; })) return false;
    --messages_;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  unsigned messages_ = 0;
};

}  // namespace mirn
