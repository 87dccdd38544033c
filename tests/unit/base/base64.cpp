/*
 * Checks the encoder against fixed pairs of bytes and text, and sends each text back through the
 * strict decoder, so a pair covers both directions.
 */
#include "base/encoding.h"
#include "support/support.h"

namespace mirn {
namespace {

// Lengths on both sides of the six bytes that the encoder takes at once, and every digit.
TEST(Base64Test, EncodesWholeGroupsAndTheRestAndDecodesThemBack) {
  // The last case states its length because its first byte is zero, where a view made from the
  // bare literal would end. Its 49 bytes are sixteen groups of three and one byte over, hence the
  // "==".
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"foobar", "Zm9vYmFy"},
      {"foobarf", "Zm9vYmFyZg=="},
      {"foobarfo", "Zm9vYmFyZm8="},
      {"foobarfoo", "Zm9vYmFyZm9v"},
      {"foobarfoobar", "Zm9vYmFyZm9vYmFy"},
      {"Many hands make light work.", "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu"},
      {std::string_view("\x00\xff\x10\x83\x10\x51\x87\x20\x92\x8b\x30\xd3\x8f\x41\x14\x93\x51\x55\x97\x61\x96\x9b\x71"
                        "\xd7\x9f\x82\x18\xa3\x92\x59\xa7\xa2\x9a\xab\xb2\xdb\xaf\xc3\x1c\xb3\xd3\x5d\xb7\xe3\x9e\xbb"
                        "\xf3\xdf\xbf",
                        49),
       "AP8QgxBRhyCSizDTj0EUk1FVl2GWm3HXn4IYo5JZp6Kaq7Lbr8Mcs9Ndt+Oeu/Pfvw=="},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(encode_base64(bytes), text) << text;
    EXPECT_EQ(must(decode_base64_strictly(text)), bytes) << text;
  }
}

}  // namespace
}  // namespace mirn
