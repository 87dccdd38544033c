#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stdexcept>

#include "base/encoding.h"
#include "base/json.h"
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
