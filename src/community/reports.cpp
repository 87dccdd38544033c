#include "community/reports.h"

#include <array>

#include "base/text.h"
#include "community/backend.h"
#include "core/crash_reports.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/redaction.h"
#include "core/version.h"

namespace mirn {
namespace {

constexpr std::size_t kDescriptionChars = 750;
constexpr std::array<std::string_view, 4> kCategories = {"Other", "Combat", "Exploit", "Gameplay"};

Path launcher_log() { return logs_dir() / "launcher.log"; }

std::string described(std::string_view text) {
  return std::string(first_chars(fmt::format("[Launcher {}] {}", launcher_version(), text), kDescriptionChars));
}

Result<Json> post_report(const Json& body) { return community_request("POST", "/bugreport", body, true); }

}  // namespace

Json report_body(std::string_view type, std::string_view description, std::string log) {
  return Json{
      {"type", type},         {"connected", "Launcher"},    {"server", "launcher"},    {"who", ""},
      {"available", true},    {"description", description}, {"proofs", Json::array()}, {"version", launcher_version()},
      {"log", std::move(log)}};
}

Result<Json> send_crash_report(std::string_view note) {
  const auto pending = pending_crash();
  const auto& summary = member(pending, "summary");
  const auto& text = member(pending, "text");
  auto description =
      fmt::format("{}", redact_secrets(summary.is_string() ? summary.get<std::string>() : "Launcher report"));
  if (const auto trimmed = trim(note); !trimmed.empty()) description = fmt::format("{}\n{}", description, trimmed);
  auto log = redact_secrets(first_chars(text.is_string() ? text.get_ref<const std::string&>() : "", 60'000));
  auto answer = TRY(post_report(report_body("Other", described(description), std::move(log))));
  dismiss_crash();
  return answer;
}

Result<Json> send_bug_report(std::string_view category, std::string_view text) {
  const auto type = std::ranges::find(kCategories, category) == kCategories.end() ? "Other" : category;
  const auto trimmed = trim(text);
  if (trimmed.size() < 8) return fail("Please describe the problem in a few words");
  // The newest lines tell of the bug; the start of the tail is what may go.
  auto log = redact_secrets_keeping_end(read_file_tail(launcher_log(), 49'152));
  return post_report(report_body(type, described(trimmed), std::move(log)));
}

std::string diagnostics_text() {
  return redact_secrets(fmt::format("Mirn Client {}\n{}\n\n--- launcher.log ---\n{}", launcher_version(),
                                    system_summary_line(), read_file_tail(launcher_log(), 16'384)));
}

}  // namespace mirn
