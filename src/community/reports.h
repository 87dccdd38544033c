#pragma once

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

// Reports that the player sends to the community from the page. Secrets, addresses and paths in the logs are
// redacted before anything leaves the machine; what the player typed is sent as typed.

namespace mirn {

/// The pending crash report with the player's note. Forgotten once the backend has it; kept on any failure.
Result<Json> send_crash_report(std::string_view note);

/// A report that the player wrote, with the end of the launcher's log.
Result<Json> send_bug_report(std::string_view category, std::string_view text);

/// The version, the system and the end of the launcher's log, redacted, for the clipboard.
std::string diagnostics_text();

/// The body both reports post to "/bugreport".
Json report_body(std::string_view type, std::string_view description, std::string log);

}  // namespace mirn
