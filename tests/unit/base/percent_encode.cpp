/*
 * Compares the encoder's output with fixed texts, byte by byte where a character takes several:
 * "ü" is C3 BC in UTF-8 and becomes %C3%BC.
 */
#include "base/encoding.h"
#include "support/support.h"

namespace mirn {
namespace {

TEST(PercentEncodeTest, KeepsTheUnreservedCharactersAndEncodesEveryOtherByte) {
  // The last case gives its length, 2, since its first byte is zero.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"1.14 Pre-Release 1", "1.14%20Pre-Release%201"},  // a blank is never '+'
      {"a\nb", "a%0Ab"},
      {"0.17.2+mixin/..?#", "0.17.2%2Bmixin%2F..%3F%23"},
      {"ü", "%C3%BC"},
      {std::string_view("\0\xff", 2), "%00%FF"},
  };
  for (const auto& [text, encoded] : cases) EXPECT_EQ(percent_encode(text), encoded) << text;
}

}  // namespace
}  // namespace mirn
