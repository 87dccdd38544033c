#pragma once

#include <concepts>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"

// A record names its JSON keys once, and that one list serves reading, writing and defaults:
//
//   struct Partner {
//     std::string name;
//     std::int64_t port = 25565;
//     std::vector<std::string> modes;
//
//     void describe(Fields& fields) {
//       fields.add("name", name, kRequired);
//       fields.add("port", port);
//       fields.add("modes", modes, kNullIsDefault | kOmitEmpty);
//     }
//   };
//
// A missing key keeps the member's initial value and an unknown key is skipped. A wrong type or a key given twice fails
// the whole read. An array stands for the fields in their order.
//
// Members may be text, bool, integers, double, `Json`, records, and `optional`s, vectors and text-keyed maps of these.

namespace mirn {

enum FieldRule : unsigned {
  kRequired = 1,       ///< A missing key is an error.
  kNullIsDefault = 2,  ///< Null reads like a missing key.
  kOmitEmpty = 4,      ///< Null, false, 0 and empty texts, lists and maps are not written.
  kOmitAbsent = 8,     ///< An empty `optional` is not written; one that holds null is.
};

class Fields;

template <class T>
concept Record = requires(T record, Fields& fields) {
  record.describe(fields);
};

template <class T>
Result<void> read_into(const Json& value, T& target);

template <class T>
Json to_value(const T& source);

/// The keys of one record, bound to its members.
class Fields {
 public:
  template <class T>
  void add(std::string_view key, T& target, unsigned rules = 0) {
    fields_.push_back({key, &target, rules,
                       [](const Json& value, void* member) { return read_into(value, *static_cast<T*>(member)); },
                       [](const void* member) { return to_value(*static_cast<const T*>(member)); },
                       [](const void* member) { return is_absent(*static_cast<const T*>(member)); }});
  }

  /// How a type error names the record, such as "struct Profile".
  void name(std::string_view name) { name_ = name; }

  /// Collects unknown keys in the object `extra`, and writes them after the named ones.
  void keep_unknown(Json& extra) { extra_ = &extra; }

  Result<void> read(const Json& value) const;
  Json write() const;

 private:
  struct Field {
    std::string_view key;
    void* member;
    unsigned rules;
    Result<void> (*read)(const Json&, void*);
    Json (*write)(const void*);
    bool (*absent)(const void*);
  };

  template <class T>
  static bool is_absent(const T& member) {
    if constexpr (requires { member.has_value(); }) {
      return !member.has_value();
    } else {
      return false;
    }
  }

  static Result<void> read_field(const Field& field, const Json& value);
  Result<void> read_by_key(const Json::object_t& object, std::vector<bool>& seen) const;
  Result<void> read_by_position(const Json::array_t& items, std::vector<bool>& seen) const;

  std::vector<Field> fields_;
  Json* extra_ = nullptr;
  std::string_view name_ = "an object";
};

namespace detail {

template <class T>
concept Optional = std::same_as<T, std::optional<typename T::value_type>>;

template <class T>
concept Map = requires {
  typename T::mapped_type;
};

Failure invalid_type(const Json& value, std::string_view expected);
/// Notes `value` for `last_refused_value`.
void refuse(const Json& value);
Result<void> read_plain(const Json& value, std::string& target);
Result<void> read_plain(const Json& value, bool& target);
Result<void> read_plain(const Json& value, double& target);
Result<void> read_plain(const Json& value, Json& target);
Result<std::int64_t> read_integer(const Json& value, std::int64_t min, std::uint64_t max);

/// Adds a key that the object is known to lack, without the search.
void append_member(Json& object, std::string_view key, Json value);

}  // namespace detail

/// Reads over `target`, which may be half changed after a failure.
template <class T>
Result<void> read_into(const Json& value, T& target) {
  if constexpr (requires { detail::read_plain(value, target); }) {
    return detail::read_plain(value, target);
  } else if constexpr (std::integral<T>) {
    using Limits = std::numeric_limits<T>;
    target = static_cast<T>(TRY(detail::read_integer(value, Limits::min(), Limits::max())));
  } else if constexpr (Record<T>) {
    Fields fields;
    target.describe(fields);
    return fields.read(value);
  } else if constexpr (detail::Optional<T>) {
    target.reset();
    if (!value.is_null()) return read_into(value, *(target = typename T::value_type{}));
  } else if constexpr (detail::Map<T>) {
    if (!value.is_object()) return detail::invalid_type(value, "a map");
    target.clear();
    for (const auto& [key, item] : value.get_ref<const Json::object_t&>()) TRY(read_into(item, target[key] = {}));
  } else {
    if (!value.is_array()) return detail::invalid_type(value, "a list");
    target.clear();
    for (const auto& item : as_list(value)) TRY(read_into(item, target.emplace_back()));
  }
  return {};
}

template <class T>
Json to_value(const T& source) {
  if constexpr (std::is_arithmetic_v<T> || std::same_as<T, Json> || std::same_as<T, std::string> ||
                std::same_as<T, std::string_view>) {
    return source;
  } else if constexpr (Record<T>) {
    Fields fields;
    const_cast<T&>(source).describe(fields);  // Writing only reads the members.
    return fields.write();
  } else if constexpr (detail::Optional<T>) {
    return source ? to_value(*source) : Json();
  } else if constexpr (detail::Map<T>) {
    auto object = Json::object();
    for (const auto& [key, item] : source) detail::append_member(object, key, to_value(item));
    return object;
  } else {
    Json::array_t items;
    for (const auto& item : source) items.push_back(to_value(item));
    return items;
  }
}

/// The value that the last failed read of this thread stopped at, so that a reader of text can say where it stands.
/// It points into the value that was read; only meaningful right after a failure.
const Json* last_refused_value();

template <class T>
Result<T> from_value(const Json& value) {
  T target{};
  TRY(read_into(value, target));
  return target;
}

template <class T>
Result<T> from_json_text(std::string_view text) {
  return from_value<T>(TRY(parse_json(text, DuplicateKeys::kKeep)));
}

}  // namespace mirn
