/*
 * Decides from the exit code and the end of latest.log whether a game crashed, and builds what the
 * page shows if it did. watch_game_exit drives the steps: game_latest_log picks the log,
 * exit_is_crash judges its tail, and for a crash crash_report_text joins the output that
 * crash_diagnostic then searches for mods. Nothing is kept between calls, so each result depends
 * on the arguments and the log on disk.
 */
#include "launch/exit_diagnosis.h"

#include "base/record.h"
#include "base/text.h"
#include "core/diagnostics.h"
#include "core/files.h"
#include "launch/game_watchers.h"
#include "platform/files.h"

namespace mirn {
namespace {

constexpr std::size_t kMaxSuggestions = 3;

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A value that is not a string gives empty text. suggest_culprit_mods has to test for that, since
// every report contains the empty text.
std::string lower_text_at(const Json& entry, std::string_view key) {
  const auto& value = member(entry, key);
  return value.is_string() ? to_lower(value.get_ref<const std::string&>()) : std::string();
}

}  // namespace

std::optional<Path> game_latest_log(const Path& game_dir, std::int64_t started_ms) {
  auto log = game_dir / "logs" / "latest.log";
  const auto info = platform::file_info(log);
  if (!info || !info->is_file() || info->modified_ms() < started_ms) return std::nullopt;
  return log;
}

bool log_tail_is_clean(std::string_view tail) {
  // Both tests are needed: a game can log its stop and still crash while shutting down, and such a
  // tail is not clean.
  return contains(tail, "/INFO]: Stopping!") && !contains(tail, "---- Minecraft Crash Report ----") &&
         !contains(tail, "#@!@# Game crashed!");
}

bool exit_is_crash(std::int32_t code, const std::optional<std::string>& tail, bool cancelled) {
  if (code == 0 || cancelled) return false;
  // Without a tail nothing speaks for a clean end, so code 1 with no log is a crash, while code 1
  // with a clean tail is not.
  return !tail || !log_tail_is_clean(*tail);
}

std::optional<std::string> report_log_tail(const Path& log) {
  auto bytes = read_file_end(log, kReportLogBytes);
  if (!bytes) return std::nullopt;
  // The cut may fall inside a character, which alone must not cost the whole tail.
  std::size_t start = 0;
  while (start < 3 && start < bytes->size() && is_continuation_byte((*bytes)[start])) ++start;
  // A UTF-8 character has at most four bytes, so a cut leaves at most three continuation bytes. A
  // four-byte character cut after its first byte makes start 3 here.
  bytes->erase(0, start);
  if (!is_valid_utf8(*bytes)) return std::nullopt;
  // The player copies the report into chats; an early crash of an old version leaves its session near the end.
  return without_game_sessions(*bytes);
}

std::string crash_report_text(std::int32_t code, const Json& lines, const std::optional<std::string>& log_tail) {
  auto report = fmt::format("Minecraft exit code {}\n", code);
  for (const auto& line : as_list(lines)) {
    // An entry that is not a string still gives an empty line.
    if (line.is_string()) report += line.get_ref<const std::string&>();
    report += '\n';
  }
  if (log_tail) report += *log_tail;
  return report;
}

Json suggest_culprit_mods(std::string_view report, const Json& mods) {
  const auto lower = to_lower(report);
  Json suggestions = Json::array();
  for (const auto& mod : as_list(mods)) {
    if (suggestions.size() >= kMaxSuggestions) break;
    // An entry must say "enabled": true to be considered, while only an exact true in "locked"
    // excludes it.
    if (!mod.is_object() || member(mod, "locked") == Json(true) || member(mod, "enabled") != Json(true)) continue;
    const auto id = lower_text_at(mod, "id");
    const auto slug = lower_text_at(mod, "slug");
    // Either name is enough, found anywhere in the lower-cased report. Mods are tried in list
    // order, so the first three that match are the ones suggested.
    if (!(!id.empty() && contains(lower, id)) && !(!slug.empty() && contains(lower, slug))) continue;
    Json suggestion = Json::object();
    suggestion["file"] = member(mod, "file");
    suggestion["name"] = member(mod, "name");
    suggestion["reason"] = "Named in the Fabric error";
    suggestions.push_back(std::move(suggestion));
  }
  return suggestions;
}

Json crash_diagnostic(std::string_view report, const Json& mods) {
  auto diagnostic = to_value(build_report_diagnostic(report));
  diagnostic["modSuggestions"] = suggest_culprit_mods(report, mods);
  return diagnostic;
}

std::string exit_line(std::int32_t code) {
  return code == 0 ? std::string("Minecraft closed") : fmt::format("Minecraft exited: exit status {}", code);
}

}  // namespace mirn
