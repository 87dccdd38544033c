#include "base/text.h"
#include "support/support.h"

namespace mirn {
namespace {

// What is not ASCII before, inside and after the eight bytes that the check passes over at once.
TEST(ValidUtf8Test, FindsEveryBadSequenceAroundTheAsciiRuns) {
  const std::pair<std::string_view, bool> cases[] = {
      {"", true},
      {"[12:00:00] [Render thread/INFO]: Line 1", true},
      {"12345678\xc3\xa9", true},
      {"1234567\xc3\xa9x12345678", true},
      {"12345678\xe2\x82\xac"
       "12345678",
       true},
      {"12345678\xff", false},
      {"1234567\xc3", false},
      {"123456789012345\x80", false},
      {"\xc3\xa9\xc3", false},
      {"12345678\xed\xa0\x80", false},  // a surrogate
  };
  for (const auto& [bytes, valid] : cases) EXPECT_EQ(is_valid_utf8(bytes), valid) << bytes;
}

}  // namespace
}  // namespace mirn
