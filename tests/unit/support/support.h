#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <re2/re2.h>

#include <optional>
#include <ostream>
#include <stdexcept>

#include "base/encoding.h"
#include "base/json.h"
#include "base/text.h"
#include "core/files.h"
#include "platform/environment.h"

namespace mirn {

/// The value of a result that the test needs in order to go on.
template <class T>
T must(Result<T> result) {
  if (!result) throw std::runtime_error(result.error().text);
  return detail::take_value(result);
}

/// The text of the error, or "(no error)".
template <class T>
std::string error_of(const Result<T>& result) {
  return result ? "(no error)" : result.error().text;
}

/// The form of every system failure: the message, then " (os error N)". Portable, unlike the regular expressions
/// of the test library, which on Windows know no character classes.
MATCHER(IsOsErrorText, "is a system message with its error number") {
  const std::string_view text = arg;
  const auto open = text.rfind(" (os error ");
  if (open == std::string_view::npos || open == 0 || !text.ends_with(')')) return false;
  const auto digits = text.substr(open + 11, text.size() - open - 12);
  return !digits.empty() && std::ranges::all_of(digits, is_ascii_digit);
}

/// The whole text matches the RE2 pattern. In place of the test library's own, which on Windows knows no classes.
MATCHER_P(FullyMatches, pattern, fmt::format("fully matches \"{}\"", std::string_view(pattern))) {
  return RE2::FullMatch(std::string_view(arg), RE2(std::string_view(pattern)));
}

inline Json json(std::string_view text) { return must(parse_json(text)); }

inline std::ostream& operator<<(std::ostream& stream, const Path& path) { return stream << path.text(); }

/// The folder of real service documents; a test that needs it skips without it.
inline std::optional<Path> test_data_dir() {
  const auto folder = platform::environment_variable("QUARLIX_TEST_DATA").value_or("");
  return folder.empty() ? std::nullopt : std::optional(Path(folder));
}

/// Gives each test an empty folder, which is also its `APPDATA`. The name has a blank and a non-ASCII letter on
/// purpose.
class TempFolderTest : public testing::Test {
 protected:
  TempFolderTest() {
    must(create_directories(folder));
    platform::set_environment_variable("APPDATA", folder.text());
  }
  ~TempFolderTest() override { std::ignore = remove_tree(folder); }

  const Path folder = must(platform::temp_directory().child("mirn tëst " + to_hex(platform::random_bytes(8))));
};

}  // namespace mirn
