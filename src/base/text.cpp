/*
 * Decodes, trims, cuts, joins and parses UTF-8 text, and ranks version strings. Functions that
 * work by character step through the bytes with `decode_first` or `decode_last`, which turn a
 * malformed byte into one U+FFFD of size 1, so bad input moves a loop on instead of stopping it.
 * Splitting, ASCII case changes and prefix tests work on bytes, which leaves multi-byte characters
 * whole as long as the separators are ASCII. Functions that return views copy nothing, so the
 * caller's text must outlive the result.
 */
#include "base/text.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace mirn {
namespace {

constexpr char32_t kReplacementChar = 0xFFFD;
constexpr std::size_t kMaxCharBytes = 4;

// One decoding step. `size` is the number of bytes to move on by and is at least 1 even when
// `valid` is false, which is what ends the callers' loops.
struct Decoded {
  char32_t value;
  std::size_t size;
  bool valid;
};

Decoded decode_first(std::string_view text) {
  utf8proc_int32_t value = 0;
  const auto size = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                     static_cast<utf8proc_ssize_t>(text.size()), &value);
  // utf8proc gives a negative number for malformed bytes and 0 for empty text. Empty text would
  // thus also claim one byte, so callers test for it before they decode.
  if (size <= 0) return {kReplacementChar, 1, false};
  return {static_cast<char32_t>(value), static_cast<std::size_t>(size), true};
}

Decoded decode_last(std::string_view text) {
  for (std::size_t size = 1; size <= std::min(kMaxCharBytes, text.size()); ++size) {
    const auto decoded = decode_first(text.substr(text.size() - size));
    // The size must match as well: for "a" followed by a stray 0x80, the two-byte suffix decodes
    // validly as "a" but covers one byte, so the stray byte is reported by itself. For "é" (C3
    // A9), A9 alone fails and the two-byte suffix fits.
    if (decoded.valid && decoded.size == size) return decoded;
  }
  return {kReplacementChar, 1, false};
}

bool is_white_space(char32_t c) {
  // Tab to carriage return and U+0085 are control characters in Unicode, so the separator
  // categories below would miss them.
  if ((c >= '\t' && c <= '\r') || c == 0x85) return true;
  const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL || category == UTF8PROC_CATEGORY_ZP;
}

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

template <class Number>
std::optional<Number> parse_whole(std::string_view text) {
  // `std::from_chars` takes a minus but no plus, so one plus is removed here. "+-5" keeps its plus
  // and fails, rather than being read as -5.
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  Number number{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Stopping early is a failure too: "12 " and "12a" give nothing, as does a number outside the
  // type's range.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

}  // namespace

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

std::string_view trim_start(std::string_view text) {
  while (!text.empty()) {
    const auto first = decode_first(text);
    // A malformed byte decodes to U+FFFD, which is not white space, so trimming stops there and
    // keeps it.
    if (!is_white_space(first.value)) break;
    text.remove_prefix(first.size);
  }
  return text;
}

std::string_view trim_end(std::string_view text) {
  while (!text.empty()) {
    const auto last = decode_last(text);
    if (!is_white_space(last.value)) break;
    text.remove_suffix(last.size);
  }
  return text;
}

std::string_view without_prefix(std::string_view text, std::string_view prefix) {
  return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

std::string_view without_suffix(std::string_view text, std::string_view suffix) {
  return text.ends_with(suffix) ? text.substr(0, text.size() - suffix.size()) : text;
}

std::string to_lower(std::string_view text) {
  auto chars = to_chars(text);
  // Maps one character to one character, so the count of characters stays the same. Malformed
  // bytes come out as U+FFFD, unlike in `to_lower_ascii`, which leaves bytes outside A to Z as
  // they are.
  for (auto& c : chars) c = static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
  return from_chars(chars);
}

std::string to_lower_ascii(std::string_view text) {
  std::string lower(text);
  for (auto& c : lower) c = lower_ascii(c);
  return lower;
}

std::string to_upper_ascii(std::string_view text) {
  std::string upper(text);
  for (auto& c : upper) c = upper_ascii(c);
  return upper;
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, lower_ascii, lower_ascii);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (auto end = text.find(separator); end != std::string_view::npos; end = text.find(separator)) {
    pieces.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  // Pushed even when empty, so the result has at least one piece; `split_lines` relies on this
  // when it calls `back()`.
  pieces.push_back(text);
  return pieces;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  auto lines = split(text, '\n');
  // "a\r\n" splits into "a\r" and "", and the empty tail goes. One is dropped at most, so "a\n\n"
  // still gives "a" and an empty line, while "" gives no lines.
  if (lines.back().empty()) lines.pop_back();
  for (auto& line : lines) line = without_suffix(line, "\r");
  return lines;
}

std::vector<std::string_view> split_words(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  std::vector<std::string_view> words;
  for (auto start = text.find_first_not_of(kBlanks); start != std::string_view::npos;) {
    const auto end = text.find_first_of(kBlanks, start);
    // For the last word `end` may be `npos`; `substr` then clamps the huge length to the text, and
    // the next search from `npos` finds nothing and ends the loop.
    words.push_back(text.substr(start, end - start));
    start = text.find_first_not_of(kBlanks, end);
  }
  return words;
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string joined;
  for (const auto& piece : pieces) {
    // Compares addresses, not contents, to spot the first piece, so an empty first piece still
    // gets its separator: {"", "a"} with "," gives ",a".
    if (&piece != pieces.data()) joined += separator;
    joined += piece;
  }
  return joined;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  // An empty `from` would be found at 0 without shortening the text, and the loop would not end.
  if (from.empty()) return std::string(text);
  std::string replaced;
  for (auto at = text.find(from); at != std::string_view::npos; at = text.find(from)) {
    replaced.append(text.substr(0, at)).append(to);
    // Goes on behind the match, so inserted text is not searched again: "aa" for "a" ends, and
    // "aaa" with "aa" replaced by "b" gives "ba".
    text.remove_prefix(at + from.size());
  }
  return replaced.append(text);
}

std::u32string to_chars(std::string_view text) {
  std::u32string chars;
  while (!text.empty()) {
    const auto first = decode_first(text);
    chars += first.value;
    text.remove_prefix(first.size);
  }
  return chars;
}

std::string from_chars(std::u32string_view chars) {
  std::string text;
  for (const auto c : chars) {
    std::array<utf8proc_uint8_t, kMaxCharBytes> bytes{};
    const auto size = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), bytes.data());
    // The encoder returns how many of the four bytes it used, and 0 for a value beyond U+10FFFF,
    // which then adds nothing.
    text.append(bytes.begin(), bytes.begin() + size);
  }
  return text;
}

std::string to_valid_utf8(std::string_view bytes) {
  // Valid text is copied as it is. Otherwise the round trip through characters can lengthen it:
  // "a", 0xFF, "b" grows from three bytes to five, since U+FFFD takes three.
  return is_valid_utf8(bytes) ? std::string(bytes) : from_chars(to_chars(bytes));
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    // Every line of game output passes through here, and nearly all of it is ASCII: eight bytes at a time.
    if (std::uint64_t word = 0; at + sizeof word <= bytes.size()) {
      // Copied because the position need not be aligned for a 64-bit read. The mask tests the top
      // bit of the eight bytes, so byte order does not matter; fewer than eight remaining bytes
      // are taken singly below.
      std::memcpy(&word, bytes.data() + at, sizeof word);
      if ((word & 0x8080808080808080U) == 0) {
        at += sizeof word;
        continue;
      }
    }
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const auto first = decode_first(bytes.substr(at));
    if (!first.valid) return false;
    at += first.size;
  }
  return true;
}

std::size_t count_chars(std::string_view text) {
  std::size_t count = 0;
  for (; !text.empty(); ++count) text.remove_prefix(decode_first(text).size);
  return count;
}

std::string_view first_chars(std::string_view text, std::size_t count) {
  // A character takes at least one byte, so text with no more bytes than `count` fits without
  // decoding.
  if (text.size() <= count) return text;
  std::size_t end = 0;
  for (; count > 0 && end < text.size(); --count) end += decode_first(text.substr(end)).size;
  return text.substr(0, end);
}

std::string_view last_chars(std::string_view text, std::size_t count) {
  auto start = text.size();
  // Walks back from the end, so the cost depends on `count` and not on the length of the text.
  for (; count > 0 && start > 0; --count) start -= decode_last(text.substr(0, start)).size;
  return text.substr(start);
}

std::optional<std::int64_t> parse_integer(std::string_view text) { return parse_whole<std::int64_t>(text); }

std::optional<double> parse_number(std::string_view text) { return parse_whole<double>(text); }

namespace {

// Reads digits up to the first other character: "3b" gives 3, and "b3" or an empty piece gives 0.
std::uint64_t leading_number(std::string_view piece) {
  std::uint64_t value = 0;
  for (const char c : piece) {
    if (!is_ascii_digit(c)) break;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

}  // namespace

bool compare_versions(std::string_view a, std::string_view b) {
  // Cuts at the first dash: "1.20-rc1" becomes "1.20" and "rc1". "1.20-" has an empty suffix,
  // which is still a suffix and so ranks below "1.20".
  const auto cut = [](std::string_view text) {
    const auto dash = text.find('-');
    if (dash == std::string_view::npos) return std::pair{text, std::optional<std::string_view>()};
    return std::pair{text.substr(0, dash), std::optional(text.substr(dash + 1))};
  };
  const auto [a_main, a_suffix] = cut(a);
  const auto [b_main, b_suffix] = cut(b);
  const auto a_pieces = split(a_main, '.');
  const auto b_pieces = split(b_main, '.');
  for (std::size_t i = 0; i < std::max(a_pieces.size(), b_pieces.size()); i++) {
    const auto x = i < a_pieces.size() ? leading_number(a_pieces[i]) : 0;
    const auto y = i < b_pieces.size() ? leading_number(b_pieces[i]) : 0;
    // The first unequal piece decides, as numbers: "1.10" is newer than "1.9", while "1" and "1.0"
    // go on to the suffixes.
    if (x != y) return x > y;
  }
  // Equal versions give false in both directions, which keeps this usable as a strict order for
  // sorting.
  if (a_suffix == b_suffix) return false;
  if (!a_suffix) return true;
  if (!b_suffix) return false;
  return *a_suffix > *b_suffix;
}

}  // namespace mirn
