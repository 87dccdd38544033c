#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// All text is UTF-8, and a "character" is a Unicode scalar value. Views point into the argument.

namespace mirn {

constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_alphanumeric(char c) { return is_ascii_digit(c) || is_ascii_letter(c); }
constexpr bool is_hex_digit(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

constexpr bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

/// Without Unicode white space at the ends.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

/// Unchanged when the text does not begin or end so.
std::string_view without_prefix(std::string_view text, std::string_view prefix);
std::string_view without_suffix(std::string_view text, std::string_view suffix);

std::string to_lower(std::string_view text);
std::string to_lower_ascii(std::string_view text);
std::string to_upper_ascii(std::string_view text);

/// Ignores the case of ASCII letters only.
bool equals_ignore_case(std::string_view a, std::string_view b);

/// Keeps empty pieces: "a,,b" gives three, "" gives one.
std::vector<std::string_view> split(std::string_view text, char separator);
/// Lines without their LF or CRLF; a final line break starts no further line.
std::vector<std::string_view> split_lines(std::string_view text);
/// The runs between ASCII white space.
std::vector<std::string_view> split_words(std::string_view text);

std::string join(const std::vector<std::string>& pieces, std::string_view separator);
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

/// Each byte that is not part of a character counts as one U+FFFD in the functions below.
std::u32string to_chars(std::string_view text);
std::string from_chars(std::u32string_view chars);
std::string to_valid_utf8(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);
std::size_t count_chars(std::string_view text);
std::string_view first_chars(std::string_view text, std::size_t count);
std::string_view last_chars(std::string_view text, std::size_t count);

/// The whole text as a decimal number with an optional sign.
std::optional<std::int64_t> parse_integer(std::string_view text);

/// Whether version `a` is newer than `b`: the numbers before the first '-' decide, piece by piece (missing or
/// non-numeric pieces count as 0); then a version without a suffix beats one with, and suffixes compare as bytes.
bool compare_versions(std::string_view a, std::string_view b);
std::optional<double> parse_number(std::string_view text);

}  // namespace mirn
