#pragma once

#include <string>
#include <string_view>

namespace mirn {

/// The text with every token, password, web address, drive path, e-mail address, 32-digit hexadecimal run, UUID and
/// dotted quad replaced by "[redacted]", cut to 32,000 characters. Every error text passes this before it is logged,
/// replied or reported. Linear in the length of the text; any thread.
std::string redact_secrets(std::string_view text);

}  // namespace mirn
