#include "core/redaction.h"

#include <re2/re2.h>
#include <utf8proc.h>

#include "base/text.h"

namespace mirn {
namespace {

constexpr std::size_t kMaxChars = 32'000;

// RE2's \w, \s, \d and \b know only ASCII, so white space is spelt out, and the pattern runs over a copy of the text
// in which each byte of a non-ASCII word character reads '_' and each byte of non-ASCII white space reads '\t'. The
// copy has the same length, so a match in it is the same span of the text, and boundaries fall where Unicode puts
// them. Decimal digits of other scripts count as word characters but not as digits.
const RE2& redaction_regex() {
  static const RE2 pattern(
      R"((?i)(?:)"
      R"(bearer[\t\n\v\f\r ]+[^\t\n\v\f\r ]+|)"
      // The key's closing quote and a "Bearer " before the value belong to the match, so that neither
      // {"access_token":"X"} nor "Authorization: Bearer X" lets the token through.
      R"((?:access[_-]?token|refresh[_-]?token|authorization|password|--username|--uuid)["']?)"
      R"([\t\n\v\f\r ]*[:= ][\t\n\v\f\r ]*["']?(?:bearer[\t\n\v\f\r ]+)?[^\t\n\v\f\r "',}]+|)"
      R"(https?://[^\t\n\v\f\r "'<>]+|)"
      R"([A-Z]:\\[^\r\n"<>]+|)"
      R"([\w.+-]+@[\w.-]+\.[a-z]{2,}|)"
      R"(\b[0-9a-f]{32}\b|)"
      R"(\b[0-9a-f]{8}-(?:[0-9a-f]{4}-){3}[0-9a-f]{12}\b|)"
      R"(\b(?:\d{1,3}\.){3}\d{1,3}\b))");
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

/// The text as the pattern sees it; `text` must be valid UTF-8.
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

}  // namespace

std::string redact_secrets(std::string_view text) {
  const auto valid = to_valid_utf8(text);
  const auto masked = masked_for_matching(valid);
  const auto& pattern = redaction_regex();
  std::string redacted;
  redacted.reserve(valid.size());
  std::size_t copied = 0;
  re2::StringPiece match;
  while (copied <= masked.size() && pattern.Match(masked, copied, masked.size(), RE2::UNANCHORED, &match, 1)) {
    const auto start = static_cast<std::size_t>(match.data() - masked.data());
    redacted.append(valid, copied, start - copied);
    redacted += "[redacted]";
    // No alternative matches the empty text, so every match moves on.
    copied = start + match.size();
  }
  redacted.append(valid, std::min(copied, valid.size()));
  return std::string(first_chars(redacted, kMaxChars));
}

}  // namespace mirn
