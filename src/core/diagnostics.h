#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/record.h"
#include "core/redaction.h"

namespace mirn {

/// What the page shows beside a failure: the first diagnosis rule whose pattern occurs in the error text.
struct Diagnostic {
  std::string code = "unknown";
  std::string en;
  std::string de;
  std::optional<std::string> fix;  ///< "login", "java", "memory" or "verify": a remedy that the page may offer.
  std::string details;             ///< The whole error text, redacted.
  std::string launcher;
  std::string os = "windows";
  std::string arch = "x86_64";

  void describe(Fields& fields) {
    fields.add("code", code);
    fields.add("en", en);
    fields.add("de", de);
    fields.add("fix", fix);
    fields.add("details", details);
    fields.add("launcher", launcher);
    fields.add("os", os);
    fields.add("arch", arch);
  }
};

/// Never fails; any thread. `to_value` gives the object with its keys in the order above.
Diagnostic build_diagnostic(std::string_view error_text);
/// The same for a long report such as a game's log: the rules see all of it, and `details` keeps its end.
Diagnostic build_report_diagnostic(std::string_view report);

}  // namespace mirn
