/*
 * Linear searches with ==, for short lists; is_one_of compares whole texts and minds the case.
 */
#pragma once

#include <algorithm>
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

}  // namespace mirn
