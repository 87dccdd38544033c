#pragma once

#include <mutex>
#include <utility>

namespace mirn {

/// A value that can only be reached while its lock is held.
template <class T>
class Guarded {
 public:
  class [[nodiscard]] Lock {
   public:
    T* operator->() const { return value_; }
    T& operator*() const { return *value_; }

   private:
    friend Guarded;
    Lock(std::mutex& mutex, T& value) : lock_(mutex), value_(&value) {}

    std::unique_lock<std::mutex> lock_;
    T* value_;
  };

  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  Lock lock() { return {mutex_, value_}; }
  T copy() { return *lock(); }

 private:
  std::mutex mutex_;
  T value_{};
};

}  // namespace mirn
