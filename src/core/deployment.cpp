/*
 * Serves deployment settings from JSON compiled into the program, overlaid once with the file an
 * environment variable names; the two lookup functions read that cached result.
 */
#include "core/deployment.h"

#include "core/files.h"
#include "platform/environment.h"

namespace mirn {
namespace {

constexpr std::string_view kBuiltInDeployment =
#include "deployment.inc"
    ;

Result<Json> read_deployment() {
  auto values = TRY(parse_json(kBuiltInDeployment));
  const auto file = platform::environment_variable("QUARLIX_DEPLOYMENT").value_or("");
  if (file.empty()) return values;

  const auto replacements = TRY(read_json_file(Path(file)));
  if (!replacements.is_object()) return fail("not a JSON object");
  // Only top-level keys are merged: a nested object in the file replaces the built-in one whole.
  values.update(replacements);
  return values;
}

}  // namespace

const Result<Json>& load_deployment() {
  static const auto values = read_deployment().map_error(prefixed("deployment file: "));
  return values;
}

const Json& deployment_value(std::string_view key) {
  // Static, because callers get a reference that must outlive the call.
  static const Json nothing;
  const auto& values = load_deployment();
  return values ? member(*values, key) : nothing;
}

const std::string& deployment_text(std::string_view key) { return as_text(deployment_value(key)); }

}  // namespace mirn
