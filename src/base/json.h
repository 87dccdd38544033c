#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/result.h"

namespace mirn {

/// Objects keep their key order and are searched linearly: read big ones into a hash map.
using Json = nlohmann::ordered_json;

enum class DuplicateKeys {
  kLastWins,
  kKeep,  ///< For record readers, which refuse them.
};

/// Reads exactly one value, at most 128 levels deep. The error gives line and column but none of the text.
Result<Json> parse_json(std::string_view text, DuplicateKeys duplicates = DuplicateKeys::kLastWins);

/// A copy in which the last value of each repeated key stands at the key's first place.
Json without_duplicate_keys(const Json& value);

/// Invalid UTF-8 is written as U+FFFD, where `Json::dump` would throw.
std::string to_json_text(const Json& value);
std::string to_pretty_json_text(const Json& value);

// Lenient readers. Anything missing or of another type gives the default; none of them throws.

/// Null when `object` is no object or lacks the key.
const Json& member(const Json& object, std::string_view key);
/// Null when `list` is no array or too short.
const Json& element(const Json& list, std::size_t index);
/// Empty when `list` is no array.
const Json::array_t& as_list(const Json& list);
const std::string& as_text(const Json& value);
bool as_flag(const Json& value, bool fallback = false);
double as_number(const Json& value, double fallback = 0);
/// Cuts a fraction toward zero and saturates.
std::int64_t as_integer(const Json& value, std::int64_t fallback = 0);

const Json::array_t& list_at(const Json& object, std::string_view key);
const std::string& text_at(const Json& object, std::string_view key);
bool flag_at(const Json& object, std::string_view key, bool fallback = false);
double number_at(const Json& object, std::string_view key, double fallback = 0);
std::int64_t integer_at(const Json& object, std::string_view key, std::int64_t fallback = 0);

}  // namespace mirn

// Compiled once, in json.cpp, and not again in every file that builds a value.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
