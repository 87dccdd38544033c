/*
 * Builds a Json tree from the library's parse events, so that depth, repeated keys and error texts
 * are under our control. Opening a list or object pushes a container on a stack; closing one pops
 * it and adds the finished value to the container below, or makes it the result when the stack is
 * empty. An object's members gather in a plain vector and are freed of repeats in one go at its
 * end. A callback that returns false stops the parser, and the failure stored before that is what
 * parse_json returns.
 */
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "base/json.h"

namespace mirn {
namespace {

constexpr std::size_t kMaxDepth = 128;

using Members = std::vector<std::pair<std::string, Json>>;

// Up to this many members, comparing each key with those before it is cheaper than building a map.
constexpr std::size_t kFewMembers = 16;

// Needs at least one member, since it starts at the second. With 16 members it makes at most 120
// comparisons.
bool has_repeated_key(const Members& members) {
  for (auto later = members.begin() + 1; later != members.end(); ++later) {
    if (std::any_of(members.begin(), later, [&](const auto& earlier) { return earlier.first == later->first; }))
      return true;
  }
  return false;
}

// a:1, b:2, a:3 becomes a:3, b:2.
void let_last_win(Members& members) {
  if (members.size() < 2) return;
  if (members.size() <= kFewMembers && !has_repeated_key(members)) return;
  Members unique;
  unique.reserve(members.size());  // The views below must not move.
  std::unordered_map<std::string_view, std::size_t> places;
  for (auto& entry : members) {
    if (const auto place = places.find(entry.first); place != places.end()) {
      unique[place->second].second = std::move(entry.second);
    } else {
      unique.push_back(std::move(entry));
      // The view must be of the key in its new home, as entry.first has been moved from.
      places.emplace(unique.back().first, unique.size() - 1);
    }
  }
  members = std::move(unique);
}

// Inserting key by key would search the object each time, and an asset index has thousands.
Json to_object(Members members, DuplicateKeys duplicates) {
  if (duplicates == DuplicateKeys::kLastWins) let_last_win(members);
  // The range constructor does not compare keys, so with kKeep repeated ones stay in the object.
  return Json::object_t(std::make_move_iterator(members.begin()), std::make_move_iterator(members.end()));
}

class TreeBuilder final : public Json::json_sax_t {
 public:
  TreeBuilder(std::string_view text, DuplicateKeys duplicates) : text_(text), duplicates_(duplicates) {}

  Result<Json> take_result() { return std::move(result_); }

  bool null() override { return add(nullptr); }
  bool boolean(bool value) override { return add(value); }
  bool number_integer(number_integer_t value) override { return add(value); }
  bool number_unsigned(number_unsigned_t value) override { return add(value); }
  bool number_float(number_float_t value, const string_t& /*source*/) override { return add(value); }
  bool string(string_t& value) override { return add(value); }
  bool binary(binary_t& /*value*/) override { return false; }
  bool start_object(std::size_t /*size*/) override { return open(); }
  bool start_array(std::size_t /*size*/) override { return open(); }
  // The container is popped before add runs, so add sees the parent.
  bool end_object() override { return add(to_object(close().members, duplicates_)); }
  bool end_array() override { return add(close().items); }

  bool key(string_t& name) override {
    // Null holds the place until add puts in the value, which may be a whole container read in
    // between.
    open_.back().members.emplace_back(name, nullptr);
    return true;
  }

  bool parse_error(std::size_t position, const std::string& /*token*/, const Json::exception& /*error*/) override {
    // The position counts the bytes read. After 5 bytes of "{", a line break, two blanks and "x",
    // the line is 2 and the column 5 - 2 = 3. Without a line break rfind gives npos, and npos + 1
    // is 0, so the column is the position itself. A position past the end is cut by substr.
    const auto read = text_.substr(0, position);
    const auto line = std::ranges::count(read, '\n') + 1;
    const auto column = read.size() - (read.rfind('\n') + 1);
    result_ = fail("invalid JSON at line {} column {}", line, column);
    return false;
  }

 private:
  struct Container {
    Members members;
    Json::array_t items;
  };

  bool open() {
    // Checked before the push: the 128th nested container still opens, the 129th fails.
    if (open_.size() == kMaxDepth) {
      result_ = fail("JSON nested deeper than {} levels", kMaxDepth);
      return false;
    }
    open_.emplace_back();
    return true;
  }

  Container close() {
    auto container = std::move(open_.back());
    open_.pop_back();
    return container;
  }

  // Tells objects from lists by their members: the key always comes before its value, so an open
  // object has a member by now, while a list never gets one.
  bool add(Json value) {
    if (open_.empty()) {
      result_ = std::move(value);
    } else if (auto& container = open_.back(); container.members.empty()) {
      container.items.push_back(std::move(value));
    } else {
      container.members.back().second = std::move(value);
    }
    return true;
  }

  std::string_view text_;
  DuplicateKeys duplicates_;
  std::vector<Container> open_;
  Result<Json> result_;
};

}  // namespace

Result<Json> parse_json(std::string_view text, DuplicateKeys duplicates) {
  TreeBuilder builder(text, duplicates);
  // The library takes a NUL for the end of the text, so a zero-filled tail would pass.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
    return fail("invalid JSON: a zero byte at offset {}", nul);
  }
  // The returned flag adds nothing, as the builder holds the value or the failure. Text after a
  // complete value ends in parse_error too, which replaces the value already stored.
  Json::sax_parse(text.data(), text.data() + text.size(), &builder);
  return builder.take_result();
}

Json without_duplicate_keys(const Json& value) {
  if (value.is_array()) {
    Json::array_t items;
    for (const auto& item : value) items.push_back(without_duplicate_keys(item));
    return items;
  }
  if (!value.is_object()) return value;
  Members members;
  for (const auto& [key, item] : value.get_ref<const Json::object_t&>()) {
    members.emplace_back(key, without_duplicate_keys(item));
  }
  return to_object(std::move(members), DuplicateKeys::kLastWins);
}

}  // namespace mirn
