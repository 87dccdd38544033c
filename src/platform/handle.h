/*
 * Move-only owner of one operating system handle, kept as an integer with -1 for none and passed
 * to close() on destruction.
 */
#pragma once

#include <cstdint>
#include <utility>

namespace mirn::platform {

/// Owns a Win32 kernel handle or a file descriptor.
class Handle {
 public:
  static constexpr std::intptr_t kNone = -1;

  Handle() = default;
  explicit Handle(std::intptr_t value) : value_(value) {}
  Handle(Handle&& other) noexcept : value_(std::exchange(other.value_, kNone)) {}
  Handle& operator=(Handle&& other) noexcept {
    std::swap(value_, other.value_);
    // After the swap `other` holds the old handle, which is closed now.
    other.close();
    return *this;
  }
  ~Handle() { close(); }

  explicit operator bool() const { return value_ != kNone; }
  std::intptr_t value() const { return value_; }
  void close();

 private:
  std::intptr_t value_ = kNone;
};

}  // namespace mirn::platform
