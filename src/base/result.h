#pragma once

#include <fmt/format.h>

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

// Declared ahead of its header so that no result can be dropped by accident; `std::ignore =` drops one on purpose.
namespace tl {
template <class T, class E>
class [[nodiscard]] expected;
}
#include <tl/expected.hpp>

namespace mirn {

/// Why something failed, for the few callers that must tell. Nobody searches an error's text for this.
enum class Cause { kOther, kNotFound, kAlreadyExists, kCancelled, kTransport, kHttpStatus };

/// A failure as the player may read it: English, and lower-case unless a name starts it.
struct Error {
  std::string text;
  Cause cause = Cause::kOther;
  int code = 0;  ///< The system's error number or the HTTP status, where there is one.
};

template <class T>
using Result = tl::expected<T, Error>;
using Failure = tl::unexpected<Error>;

/// `return fail("unknown profile")`, `return fail("could not start Java: {}", error)`.
template <class... Args>
Failure fail(fmt::format_string<Args...> format, Args&&... args) {
  return Failure(Error{fmt::format(format, std::forward<Args>(args)...)});
}

/// For `map_error`: puts context in front of the text and keeps the cause.
inline auto prefixed(std::string prefix) {
  return [prefix = std::move(prefix)](Error error) {
    error.text.insert(0, prefix);
    return error;
  };
}

template <class T>
bool failed_with(const Result<T>& result, Cause cause) {
  return !result && result.error().cause == cause;
}

namespace detail {
template <class T>
T take_value(Result<T>& result) {
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}
}  // namespace detail

}  // namespace mirn

template <>
struct fmt::formatter<mirn::Error> : fmt::formatter<fmt::string_view> {
  auto format(const mirn::Error& error, fmt::format_context& context) const {
    return fmt::formatter<fmt::string_view>::format(error.text, context);
  }
};

/// The value of a `Result`, or else a return of its error from the enclosing function.
#define TRY(...)                                                  \
  ({                                                              \
    auto tried = (__VA_ARGS__);                                   \
    if (!tried) return ::mirn::Failure(std::move(tried.error())); \
    ::mirn::detail::take_value(tried);                            \
  })
