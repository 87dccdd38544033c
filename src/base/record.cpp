/*
 * Moves records between JSON and C++ members by a table of fields, each with a key, rules and
 * functions to read and write its member. Reading takes an object by key or an array by position,
 * marks the fields it meets in seen, and then looks for required ones left unmarked. Writing goes
 * through the same table in order and appends the unknown keys kept in extra_. A refused value is
 * also remembered by address, so that a caller can find it in its document.
 */
#include "base/record.h"

#include <algorithm>

namespace mirn {
namespace {

// One for each thread. It points into the caller's document, so it is good only while that
// document lives unchanged, and a later successful read does not clear it.
thread_local const Json* refused_value = nullptr;

// True for "", false, 0, null, [] and {}.
bool is_empty_value(const Json& value) {
  if (value.is_string()) return as_text(value).empty();
  if (value.is_boolean()) return !as_flag(value);
  if (value.is_number()) return as_number(value) == 0;
  return value.empty();
}

}  // namespace

const Json* last_refused_value() { return refused_value; }

Result<void> Fields::read(const Json& value) const {
  std::vector<bool> seen(fields_.size());
  if (value.is_object()) {
    TRY(read_by_key(value.get_ref<const Json::object_t&>(), seen));
  } else if (value.is_array()) {
    TRY(read_by_position(as_list(value), seen));
  } else {
    return detail::invalid_type(value, name_);
  }
  for (std::size_t index = 0; index < fields_.size(); ++index) {
    // A null that stood for the default counts as seen, since its mark is set before the value is
    // read.
    if (!seen[index] && (fields_[index].rules & kRequired)) return fail("missing field `{}`", fields_[index].key);
  }
  return {};
}

Result<void> Fields::read_field(const Field& field, const Json& value) {
  // The member is not touched and keeps the value it had before the read.
  if (value.is_null() && (field.rules & kNullIsDefault)) return {};
  const auto read = field.read(value, field.member);
  // When the field is itself a record, the keys add up to a path such as "outer: inner: invalid
  // type".
  if (!read) return fail("{}: {}", field.key, read.error());
  return {};
}

Result<void> Fields::read_by_key(const Json::object_t& object, std::vector<bool>& seen) const {
  auto unknown = Json::object();
  for (const auto& [key, value] : object) {
    const auto field = std::ranges::find(fields_, key, &Field::key);
    if (field == fields_.end()) {
      if (extra_) detail::append_member(unknown, key, value);
      continue;
    }
    // A vector<bool> yields a proxy here, not a bool, so the assignment below sets the bit in seen
    // itself.
    auto was_seen = seen[field - fields_.begin()];
    if (was_seen) {
      detail::refuse(value);
      return fail("duplicate field `{}`", key);
    }
    was_seen = true;
    TRY(read_field(*field, value));
  }
  // Repeats of an unknown key were all appended above; the last one wins here. This replaces
  // whatever extra_ held, and is not reached if a field fails.
  if (extra_) *extra_ = without_duplicate_keys(unknown);
  return {};
}

Result<void> Fields::read_by_position(const Json::array_t& items, std::vector<bool>& seen) const {
  if (items.size() > fields_.size()) {
    // With three fields and five items, items[3] is the one refused. A shorter array is fine as
    // long as no required field is left out.
    detail::refuse(items[fields_.size()]);
    return fail("invalid length {}, expected at most {} elements", items.size(), fields_.size());
  }
  for (std::size_t index = 0; index < items.size(); ++index) {
    seen[index] = true;
    TRY(read_field(fields_[index], items[index]));
  }
  return {};
}

Json Fields::write() const {
  const bool has_extra = extra_ && extra_->is_object();
  auto object = Json::object();
  object.get_ref<Json::object_t&>().reserve(fields_.size() + (has_extra ? extra_->size() : 0));
  for (const auto& field : fields_) {
    // Asked before writing, while kOmitEmpty below judges the JSON that was written.
    if ((field.rules & kOmitAbsent) && field.absent(field.member)) continue;
    auto value = field.write(field.member);
    if ((field.rules & kOmitEmpty) && is_empty_value(value)) continue;
    detail::append_member(object, field.key, std::move(value));
  }
  if (!has_extra) return object;
  for (const auto& [key, value] : extra_->get_ref<const Json::object_t&>()) {
    // A key that belongs to a field is skipped even if the field was omitted above; append_member
    // would not notice a repeat.
    if (std::ranges::find(fields_, key, &Field::key) == fields_.end()) detail::append_member(object, key, value);
  }
  return object;
}

namespace detail {

Failure invalid_type(const Json& value, std::string_view expected) {
  refuse(value);
  // type_name says "number" for 1.5 as well, which would explain little next to "expected an
  // integer".
  return fail("invalid type: {}, expected {}", value.is_number_float() ? "fraction" : value.type_name(), expected);
}

Result<void> read_plain(const Json& value, std::string& target) {
  if (!value.is_string()) return invalid_type(value, "a string");
  target = as_text(value);
  return {};
}

Result<void> read_plain(const Json& value, bool& target) {
  if (!value.is_boolean()) return invalid_type(value, "a boolean");
  target = as_flag(value);
  return {};
}

Result<void> read_plain(const Json& value, double& target) {
  if (!value.is_number()) return invalid_type(value, "a number");
  target = as_number(value);
  return {};
}

Result<void> read_plain(const Json& value, Json& target) {
  target = without_duplicate_keys(value);
  return {};
}

// Numbers above the signed maximum come back as the same 64 bits, so a caller that allows them
// must cast the result to unsigned. 2^64 - 1 is read as -1, is not taken for negative because the
// value is unsigned, and is compared with max as 2^64 - 1. The lower limit is compared with
// negative numbers only, so it must not be above zero.
Result<std::int64_t> read_integer(const Json& value, std::int64_t min, std::uint64_t max) {
  if (!value.is_number_integer()) return invalid_type(value, "an integer");
  const auto number = value.get<std::int64_t>();
  const bool negative = !value.is_number_unsigned() && number < 0;
  if (negative ? number < min : static_cast<std::uint64_t>(number) > max) {
    refuse(value);
    return fail("invalid value: {}, expected an integer from {} to {}", to_json_text(value), min, max);
  }
  return number;
}

void refuse(const Json& value) { refused_value = &value; }

// Appends without a search, which keeps building linear; a key already there would then stand
// twice. The value must be an object, or get_ref throws.
void append_member(Json& object, std::string_view key, Json value) {
  object.get_ref<Json::object_t&>().emplace_back(key, std::move(value));
}

}  // namespace detail
}  // namespace mirn
