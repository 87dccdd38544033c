#pragma once

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/record.h"

namespace mirn {

using Reply = Result<Json>;

/// The arguments of a page request, by position. Reading never fails: what is missing or mistyped gives a default.
class Arguments {
 public:
  /// Null gives no arguments, an array its items, and anything else one argument.
  explicit Arguments(Json args) {
    if (args.is_array()) {
      values_ = std::move(args);
    } else if (!args.is_null()) {
      values_.push_back(std::move(args));
    }
  }

  bool empty() const { return values_.empty(); }
  std::size_t size() const { return values_.size(); }
  const Json& value(std::size_t index) const { return element(values_, index); }

  /// Text, bool, double, `std::int64_t`, `Json`, a record (at its defaults when unreadable), or all `Arguments`.
  template <class T>
  decltype(auto) read(std::size_t index) const {
    if constexpr (std::same_as<T, Arguments>) {
      return *this;
    } else if constexpr (std::same_as<T, Json>) {
      // Only record readers see repeated keys, which they refuse; a plain value keeps the last of each.
      return without_duplicate_keys(value(index));
    } else if constexpr (std::same_as<T, bool>) {
      return as_flag(value(index));
    } else if constexpr (std::same_as<T, double>) {
      return as_number(value(index));
    } else if constexpr (std::same_as<T, std::int64_t>) {
      return as_integer(value(index));
    } else if constexpr (Record<T>) {
      return from_value<T>(value(index)).value_or(T{});
    } else {
      return as_text(value(index));
    }
  }

 private:
  Json values_ = Json::array();
};

namespace detail {

template <class T>
Reply to_reply(T value) {
  if constexpr (std::same_as<T, Json>) {
    return value;
  } else {
    return to_value(value);
  }
}

template <class T>
Reply to_reply(Result<T> result) {
  if (!result) return Failure(std::move(result.error()));
  if constexpr (std::is_void_v<T>) {
    return Json();
  } else {
    return to_reply(std::move(*result));
  }
}

template <class Returned, class... Parameters, std::size_t... Index>
Reply call_handler(Returned (*handler)(Parameters...), [[maybe_unused]] const Arguments& arguments,
                   std::index_sequence<Index...> /*positions*/) {
  if constexpr (std::is_void_v<Returned>) {
    handler(arguments.read<std::remove_cvref_t<Parameters>>(Index)...);
    return Json();
  } else {
    return to_reply(handler(arguments.read<std::remove_cvref_t<Parameters>>(Index)...));
  }
}

}  // namespace detail

/// Requests of one lane run one after another, in the order that the page sent them, so that a later change of a
/// stored thing is never undone by an earlier one. Requests without a lane run at once. With `per_first_argument`,
/// each value of the first argument has a lane of its own: one profile's mods wait for nothing of another's.
/// `group`, where given, names that lane from the first argument, so that values acting on one thing share it.
struct Lane {
  std::string_view name;
  bool per_first_argument = false;
  std::string_view (*group)(std::string_view first) = nullptr;
};

/// The quick changes of config.json. They answer with the state, whose replies then arrive in order too.
inline constexpr Lane kSettingsLane{"settings"};

/// One row of the request table: a method name, a plain function or a lambda without captures, and its lane.
/// The function's parameters are filled by `Arguments::read`. What it returns is the reply: nothing gives null,
/// a record or list is written as JSON, and a failed `Result` is the error.
struct Request {
  template <class Returned, class... Parameters>
  Request(std::string_view name, Returned (*handler)(Parameters...), Lane order = {})
      : method(name),
        handle([handler](const Arguments& arguments) {
          return detail::call_handler(handler, arguments, std::index_sequence_for<Parameters...>());
        }),
        lane(order) {}

  template <class Lambda>
  Request(std::string_view name, Lambda lambda, Lane order = {}) : Request(name, +lambda, order) {}

  std::string_view method;
  std::function<Reply(const Arguments&)> handle;
  Lane lane;
};

using RequestTable = std::vector<Request>;

}  // namespace mirn
