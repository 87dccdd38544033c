#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"

// config.json as text and as JSON values. Reading is lenient about what is missing and strict about types: a wrong
// type anywhere fails the whole record, and no half-read record is returned. None of these touch a file.

namespace mirn {

enum class JsonLayout {
  kPretty,   ///< config.json and settings backups: two blanks per level, one key per line, no final line break.
  kCompact,  ///< No blank and no line break.
};

/// JSON text in which a float keeps its point (100.0) and is the shortest that reads back the same; a float that
/// is not finite is written as null. Strings escape only the quote, the backslash and control characters.
std::string settings_json_text(const Json& value, JsonLayout layout);

/// The text must be one JSON object: no byte-order mark, nothing after it, at most 127 levels deep.
Result<Config> parse_config_json(std::string_view text);
/// The same rules for a value that is already parsed, such as the `config` of a settings backup.
Result<Config> config_from_value(const Json& value);
Json config_to_value(const Config& config);
/// The whole content of config.json.
std::string write_config_json(const Config& config);

Result<std::vector<Profile>> profiles_from_value(const Json& value);
Result<OverlayConfig> overlay_from_value(const Json& value);
/// An array of partners, each an object or an array of up to six texts.
Result<std::vector<Partner>> parse_partners_json(std::string_view text);
Result<std::vector<Partner>> partners_from_value(const Json& value);
Json partner_to_value(const Partner& partner);
Json hosted_server_to_value(const HostedServer& server);

}  // namespace mirn
