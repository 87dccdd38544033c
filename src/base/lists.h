#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string_view>

namespace mirn {

template <class List, class Value>
bool has_item(const List& list, const Value& value) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

inline bool is_one_of(std::string_view text, std::initializer_list<std::string_view> choices) {
  return has_item(choices, text);
}

/// The first item whose `key` equals `value`, or null: `find_by(config.profiles, &Profile::id, id)`.
template <class List, class Key, class Value>
auto find_by(List& list, Key key, const Value& value) -> decltype(&*std::begin(list)) {
  for (auto& item : list) {
    if (std::invoke(key, item) == value) return &item;
  }
  return nullptr;
}

}  // namespace mirn
