#include "core/redaction.h"

#include <fmt/format.h>
#include <re2/re2.h>
#include <utf8proc.h>

#include <algorithm>
#include <vector>

#include "base/text.h"

namespace mirn {
namespace {

constexpr std::size_t kMaxChars = 32'000;

// RE2's \w, \s, \d and \b know only ASCII, so white space is spelt out, and the patterns run over a copy of the text
// in which each byte of a non-ASCII word character reads '_' and each byte of non-ASCII white space reads '\t'. The
// copy has the same length, so a match in it is the same span of the text, and boundaries fall where Unicode puts
// them. Decimal digits of other scripts count as word characters but not as digits.
// The alternatives before the e-mail address. The key's closing quote and a "Bearer " before the value belong to the
// match, so that neither {"access_token":"X"} nor "Authorization: Bearer X" lets the token through.
constexpr std::string_view kBeforeEmail =
    R"(bearer[\t\n\v\f\r ]+[^\t\n\v\f\r ]+|)"
    R"((?:access[_-]?token|refresh[_-]?token|authorization|password|--username|--uuid)["']?)"
    R"([\t\n\v\f\r ]*[:= ][\t\n\v\f\r ]*["']?(?:bearer[\t\n\v\f\r ]+)?[^\t\n\v\f\r "',}]+|)"
    R"(https?://[^\t\n\v\f\r "'<>]+|)"
    R"([A-Z]:\\[^\r\n"<>]+)";
constexpr std::string_view kEmail = R"([\w.+-]+@[\w.-]+\.[a-z]{2,})";
constexpr std::string_view kAfterEmail = R"(\b[0-9a-f]{32}\b|)"
                                         R"(\b[0-9a-f]{8}-(?:[0-9a-f]{4}-){3}[0-9a-f]{12}\b|)"
                                         R"(\b(?:\d{1,3}\.){3}\d{1,3}\b)";

const RE2& redaction_regex_without_email() {
  static const RE2 pattern(fmt::format("(?i)(?:{}|{})", kBeforeEmail, kAfterEmail));
  return pattern;
}

const RE2& email_regex() {
  static const RE2 pattern(fmt::format("(?i){}", kEmail));
  return pattern;
}

bool is_word_char(utf8proc_int32_t c) {
  switch (utf8proc_category(c)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_PC:
      return true;
    default:
      return c == 0x200C || c == 0x200D;
  }
}

bool is_white_space(utf8proc_int32_t c) {
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

/// The text as the patterns see it; `text` must be valid UTF-8.
std::string masked_for_matching(std::string_view text) {
  std::string masked(text);
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    utf8proc_int32_t c = 0;
    const auto length = static_cast<std::size_t>(std::max<utf8proc_ssize_t>(
        utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(text.size() - at), &c), 1));
    if (is_word_char(c)) {
      masked.replace(at, length, length, '_');
    } else if (is_white_space(c)) {
      masked.replace(at, length, length, '\t');
    }
    at += length;
  }
  return masked;
}

bool is_local_part_char(char c) { return is_ascii_alphanumeric(c) || c == '_' || c == '.' || c == '+' || c == '-'; }
bool is_domain_char(char c) { return is_ascii_alphanumeric(c) || c == '_' || c == '.' || c == '-'; }

struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
};

/// The runs of characters from which an e-mail address certainly matches: each character of a run of the local part's
/// characters can begin one when the run ends at an '@' whose domain has a dot and two letters after its first
/// character. The whole pattern, tried at every position of a long run without such an '@', keeps the address's
/// start open until the run ends, and that made redaction quadratic.
std::vector<Span> email_starts(std::string_view masked) {
  std::vector<Span> starts;
  std::size_t run = 0;
  for (std::size_t at = 0; at < masked.size(); ++at) {
    if (is_local_part_char(masked[at])) continue;
    if (masked[at] == '@' && at > run) {
      std::size_t end = at + 1;
      while (end < masked.size() && is_domain_char(masked[end])) ++end;
      for (auto dot = at + 2; dot + 2 < end; ++dot) {
        if (masked[dot] == '.' && is_ascii_letter(masked[dot + 1]) && is_ascii_letter(masked[dot + 2])) {
          starts.push_back({run, at});
          break;
        }
      }
    }
    run = at + 1;
  }
  return starts;
}

/// The next match of the whole pattern at or after `from`: the leftmost, and at equal starts the first alternative.
/// No alternative before the e-mail address can begin inside an address's local part, and each one that matches
/// before `email` is settled a few characters past it, so a search that stops there finds it.
std::optional<Span> next_match(std::string_view masked, std::size_t from, std::optional<std::size_t> email) {
  constexpr std::size_t kSettledWithin = 64;
  const auto& others = redaction_regex_without_email();
  re2::StringPiece match;
  const auto span_of = [&] {
    const auto begin = static_cast<std::size_t>(match.data() - masked.data());
    return Span{begin, begin + match.size()};
  };
  const auto limit = email ? std::min(masked.size(), *email + kSettledWithin) : masked.size();
  if (others.Match(masked, from, limit, RE2::UNANCHORED, &match, 1) && (!email || span_of().begin < *email)) {
    if (limit == masked.size()) return span_of();
    // Found in the shortened text: its whole length needs the whole text.
    if (others.Match(masked, span_of().begin, masked.size(), RE2::ANCHOR_START, &match, 1)) return span_of();
  }
  if (email && email_regex().Match(masked, *email, masked.size(), RE2::ANCHOR_START, &match, 1)) return span_of();
  // Not reached while the reasoning above holds; the whole pattern is slower, but leaks nothing.
  if (email && detail::redaction_regex().Match(masked, from, masked.size(), RE2::UNANCHORED, &match, 1)) {
    return span_of();
  }
  return std::nullopt;
}

std::string redacted_whole(std::string_view text) {
  const auto valid = to_valid_utf8(text);
  const auto masked = masked_for_matching(valid);
  const auto starts = email_starts(masked);
  auto next_start = starts.begin();
  std::string redacted;
  redacted.reserve(valid.size());
  std::size_t copied = 0;
  while (copied < masked.size()) {
    while (next_start != starts.end() && next_start->end <= copied) ++next_start;
    const auto email = next_start == starts.end() ? std::nullopt : std::optional(std::max(next_start->begin, copied));
    const auto match = next_match(masked, copied, email);
    if (!match) break;
    redacted.append(valid, copied, match->begin - copied);
    redacted += "[redacted]";
    // No alternative matches the empty text, so every match moves on.
    copied = match->end;
  }
  redacted.append(valid, std::min(copied, valid.size()));
  return redacted;
}

}  // namespace

std::string redact_secrets(std::string_view text) { return std::string(first_chars(redacted_whole(text), kMaxChars)); }

std::string redact_secrets_keeping_end(std::string_view text) {
  return std::string(last_chars(redacted_whole(text), kMaxChars));
}

namespace detail {

const RE2& redaction_regex() {
  static const RE2 pattern(fmt::format("(?i)(?:{}|{}|{})", kBeforeEmail, kEmail, kAfterEmail));
  return pattern;
}

}  // namespace detail

}  // namespace mirn
