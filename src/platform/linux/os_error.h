#pragma once

#include <array>
#include <cerrno>
#include <cstring>

#include "base/result.h"

// The one form of a system failure: its message, then " (os error N)".

namespace mirn::platform {

inline Error os_error(int code = errno) {
  std::array<char, 256> buffer{};
  // The GNU form, which returns its text rather than filling the buffer in every case.
  const char* message = strerror_r(code, buffer.data(), buffer.size());
  Error error{fmt::format("{} (os error {})", message, code), Cause::kOther, code};
  if (code == ENOENT) error.cause = Cause::kNotFound;
  if (code == EEXIST) error.cause = Cause::kAlreadyExists;
  return error;
}

inline Failure os_failure(int code = errno) { return Failure(os_error(code)); }

/// Repeats a call that a signal interrupted.
template <class Call>
auto retry_interrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace mirn::platform
