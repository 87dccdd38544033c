#include "base/encoding.h"

#include <array>
#include <cstdint>

#include "base/text.h"

namespace mirn {
namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::string_view kBase64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kNotADigit = 0xFF;

constexpr auto kBase64Values = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(kNotADigit);
  for (std::size_t value = 0; value < kBase64Digits.size(); ++value) {
    values[static_cast<unsigned char>(kBase64Digits[value])] = static_cast<std::uint8_t>(value);
  }
  return values;
}();

int hex_value(char digit) { return is_ascii_digit(digit) ? digit - '0' : (digit | 0x20) - 'a' + 10; }

}  // namespace

std::string to_hex(std::string_view bytes) {
  std::string hex;
  for (const unsigned char byte : bytes) {
    hex += kHexDigits[byte >> 4];
    hex += kHexDigits[byte & 0xF];
  }
  return hex;
}

std::string percent_encode(std::string_view text) {
  constexpr std::string_view kUpperHexDigits = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    if (is_ascii_alphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    encoded += '%';
    encoded += kUpperHexDigits[byte >> 4];
    encoded += kUpperHexDigits[byte & 0xF];
  }
  return encoded;
}

std::string encode_base64(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (const unsigned char byte : bytes) {
    bits = bits << 8 | byte;
    for (bit_count += 8; bit_count >= 6; bit_count -= 6) text += kBase64Digits[bits >> (bit_count - 6) & 0x3F];
  }
  if (bit_count > 0) text += kBase64Digits[bits << (6 - bit_count) & 0x3F];
  text.append((4 - text.size() % 4) % 4, '=');
  return text;
}

std::optional<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 == 0) text = without_suffix(without_suffix(text, "="), "=");
  if (text.size() % 4 == 1) return std::nullopt;

  std::string bytes(text.size() * 3 / 4, '\0');
  auto next = bytes.begin();
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (const unsigned char digit : text) {
    const auto value = kBase64Values[digit];
    if (value == kNotADigit) return std::nullopt;
    bits = bits << 6 | value;
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      *next++ = static_cast<char>(bits >> bit_count);
    }
  }
  return bytes;
}

Result<std::string> decode_base64_strictly(std::string_view text) {
  const auto padding_at = std::min(text.find('='), text.size());
  for (std::size_t at = 0; at < text.size(); at++) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const bool valid = at < padding_at ? kBase64Values[byte] != kNotADigit : byte == '=';
    if (!valid) return fail("Invalid symbol {}, offset {}.", byte, at);
  }
  const auto digits = padding_at;
  const auto padding = text.size() - padding_at;
  if (digits % 4 == 1) return fail("Invalid input length: {}", digits);
  if (padding != (4 - digits % 4) % 4) return fail("Invalid padding");
  // Bits below the last whole byte must be zero, or two texts would decode to the same bytes.
  if (digits % 4 != 0) {
    const auto last = static_cast<unsigned char>(text[digits - 1]);
    const auto unused = digits % 4 == 2 ? 0x0FU : 0x03U;
    if ((kBase64Values[last] & unused) != 0) return fail("Invalid last symbol {}, offset {}.", last, digits - 1);
  }
  return decode_base64(text.substr(0, digits)).value_or("");
}

std::string decode_url_path(std::string_view path) {
  std::string bytes;
  for (std::size_t at = 0; at < path.size(); ++at) {
    if (path[at] == '%' && at + 2 < path.size() && is_hex_digit(path[at + 1]) && is_hex_digit(path[at + 2])) {
      bytes += static_cast<char>(hex_value(path[at + 1]) << 4 | hex_value(path[at + 2]));
      at += 2;
    } else {
      bytes += path[at];
    }
  }
  return to_valid_utf8(bytes);
}

}  // namespace mirn
