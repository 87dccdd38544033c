#include "base/encoding.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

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

// Two digits for each 12 bits, so that a group of three bytes takes two look-ups.
constexpr auto kBase64Pairs = [] {
  std::array<std::array<char, 2>, 4096> pairs{};
  for (std::size_t value = 0; value < pairs.size(); ++value) {
    pairs[value] = {kBase64Digits[value >> 6U], kBase64Digits[value & 0x3FU]};
  }
  return pairs;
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

// A blank is the only byte that percent_encode writes as %20; a '%' of the text itself becomes %25.
std::string url_encode_component(std::string_view text) { return replace_all(percent_encode(text), "%20", "+"); }

// Two groups of three bytes at a time: uploads pass through here by the gigabyte.
std::string encode_base64(std::string_view bytes) {
  std::string text((bytes.size() + 2) / 3 * 4, '=');
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  auto* out = text.data();
  std::size_t at = 0;
  // Eight bytes read, the first six used.
  for (; at + 8 <= bytes.size(); at += 6, out += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, in + at, sizeof word);
    // Read in the machine's little-endian order, turned so that the first byte comes first.
    word = __builtin_bswap64(word);
    std::memcpy(out, kBase64Pairs[word >> 52U].data(), 2);
    std::memcpy(out + 2, kBase64Pairs[word >> 40U & 0xFFFU].data(), 2);
    std::memcpy(out + 4, kBase64Pairs[word >> 28U & 0xFFFU].data(), 2);
    std::memcpy(out + 6, kBase64Pairs[word >> 16U & 0xFFFU].data(), 2);
  }
  for (; at + 3 <= bytes.size(); at += 3, out += 4) {
    const std::uint32_t group = in[at] << 16U | in[at + 1] << 8U | in[at + 2];
    std::memcpy(out, kBase64Pairs[group >> 12U].data(), 2);
    std::memcpy(out + 2, kBase64Pairs[group & 0xFFFU].data(), 2);
  }
  if (const auto rest = bytes.size() - at; rest > 0) {
    const std::uint32_t group = in[at] << 16U | (rest == 2 ? in[at + 1] << 8U : 0U);
    out[0] = kBase64Digits[group >> 18U];
    out[1] = kBase64Digits[group >> 12U & 0x3FU];
    if (rest == 2) out[2] = kBase64Digits[group >> 6U & 0x3FU];
  }
  return text;
}

std::optional<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 == 0) text = without_suffix(without_suffix(text, "="), "=");
  if (text.size() % 4 == 1) return std::nullopt;

  std::string bytes(text.size() * 3 / 4, '\0');
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  auto* out = bytes.data();
  std::size_t at = 0;
  for (; at + 4 <= text.size(); at += 4, out += 3) {
    const std::uint32_t a = kBase64Values[in[at]];
    const std::uint32_t b = kBase64Values[in[at + 1]];
    const std::uint32_t c = kBase64Values[in[at + 2]];
    const std::uint32_t d = kBase64Values[in[at + 3]];
    if (((a | b | c | d) & 0xC0U) != 0) return std::nullopt;  // also catches kNotADigit
    const auto group = a << 18U | b << 12U | c << 6U | d;
    out[0] = static_cast<char>(group >> 16U);
    out[1] = static_cast<char>(group >> 8U);
    out[2] = static_cast<char>(group);
  }
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (; at < text.size(); at++) {
    const auto value = kBase64Values[in[at]];
    if (value == kNotADigit) return std::nullopt;
    bits = bits << 6U | value;
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      *out++ = static_cast<char>(bits >> bit_count);
    }
  }
  return bytes;
}

namespace {

// The first symbol that is no digit before the padding or no '=' within it, with its place.
std::optional<Failure> misplaced_symbol(std::string_view text, std::size_t padding_at) {
  for (std::size_t at = 0; at < text.size(); at++) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const bool valid = at < padding_at ? kBase64Values[byte] != kNotADigit : byte == '=';
    if (!valid) return fail("Invalid symbol {}, offset {}.", byte, at);
  }
  return std::nullopt;
}

}  // namespace

Result<std::string> decode_base64_strictly(std::string_view text) {
  const auto padding_at = std::min(text.find('='), text.size());
  // Decoding checks every digit, so a good text costs one pass; only a bad one is searched for what is wrong.
  auto bytes = decode_base64(text.substr(0, padding_at));
  if (!bytes || text.find_first_not_of('=', padding_at) != std::string_view::npos) {
    if (auto misplaced = misplaced_symbol(text, padding_at)) return std::move(*misplaced);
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
  return std::move(bytes).value_or("");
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
