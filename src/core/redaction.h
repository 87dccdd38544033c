#pragma once

#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace mirn {

/// The text with every token, password, web address, drive path, e-mail address, 32-digit hexadecimal run, UUID and
/// dotted quad replaced by "[redacted]", cut to 32,000 characters. Every error text passes this before it is logged,
/// replied or reported. Linear in the length of the text; any thread.
std::string redact_secrets(std::string_view text);
/// The same, keeping the last 32,000 characters: for long reports whose end tells what went wrong.
std::string redact_secrets_keeping_end(std::string_view text);

namespace detail {
/// The whole pattern as one expression, which `redact_secrets` follows exactly. Searching with it alone takes quadratic
/// time on long runs of letters without an '@'. It sees non-ASCII word characters and spaces as ASCII ones.
const re2::RE2& redaction_regex();
}  // namespace detail

}  // namespace mirn
