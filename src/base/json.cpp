/*
 * Reads JSON leniently by testing a value's type before taking it, so a wrong type ends in a
 * default and not in an exception. The readers that take a key pass the result of member on to the
 * matching as_ reader: a missing key turns into null, and null into the default. Returned
 * references point into the argument or to a shared static, so they must not outlive the argument.
 */
#include "base/json.h"

#include <cmath>
#include <limits>

template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace mirn {
namespace {

const Json& null_value() {
  static const Json null;
  return null;
}

}  // namespace

std::string to_json_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string to_pretty_json_text(const Json& value) { return value.dump(2, ' ', false, Json::error_handler_t::replace); }

const Json& member(const Json& object, std::string_view key) {
  if (!object.is_object()) return null_value();
  // With repeated keys the first one is found.
  for (const auto& [name, value] : object.get_ref<const Json::object_t&>()) {
    if (name == key) return value;
  }
  return null_value();
}

// A value that is no array counts as an empty list here, so any index gives null.
const Json& element(const Json& list, std::size_t index) {
  const auto& items = as_list(list);
  return index < items.size() ? items[index] : null_value();
}

const Json::array_t& as_list(const Json& list) {
  static const Json::array_t empty;
  return list.is_array() ? list.get_ref<const Json::array_t&>() : empty;
}

const std::string& as_text(const Json& value) {
  static const std::string empty;
  return value.is_string() ? value.get_ref<const std::string&>() : empty;
}

bool as_flag(const Json& value, bool fallback) { return value.is_boolean() ? value.get<bool>() : fallback; }

double as_number(const Json& value, double fallback) { return value.is_number() ? value.get<double>() : fallback; }

std::int64_t as_integer(const Json& value, std::int64_t fallback) {
  using Limits = std::numeric_limits<std::int64_t>;
  // Must come before the signed test, which is true for unsigned numbers too: 2^63 would wrap to a
  // negative number there, and gives the maximum here.
  if (value.is_number_unsigned()) {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(value.get<std::uint64_t>(), Limits::max()));
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (!value.is_number()) return fallback;

  const auto number = value.get<double>();
  if (std::isnan(number)) return 0;
  // The maximum, 2^63 - 1, becomes 2^63 as a double. With > in place of >=, 2^63 itself would
  // reach the cast below and overflow.
  if (number >= static_cast<double>(Limits::max())) return Limits::max();
  if (number <= static_cast<double>(Limits::min())) return Limits::min();
  return static_cast<std::int64_t>(number);
}

const Json::array_t& list_at(const Json& object, std::string_view key) { return as_list(member(object, key)); }

const std::string& text_at(const Json& object, std::string_view key) { return as_text(member(object, key)); }

bool flag_at(const Json& object, std::string_view key, bool fallback) { return as_flag(member(object, key), fallback); }

double number_at(const Json& object, std::string_view key, double fallback) {
  return as_number(member(object, key), fallback);
}

std::int64_t integer_at(const Json& object, std::string_view key, std::int64_t fallback) {
  return as_integer(member(object, key), fallback);
}

}  // namespace mirn
