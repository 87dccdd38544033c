/*
 * Finds a working ffmpeg and runs it. `find_ffmpeg` tries the data folder's tools, WinGet's links
 * and then the search path, and remembers the first program that answers. `run_encoder` hands back
 * the exit code and the error output without judging them: `run_frame_ffmpeg` turns a code other
 * than 0 into a failure, while `probe_duration` reads the text whatever the code. The path helpers
 * take the platform's rules as a parameter instead of asking the system they run on.
 */
#include "media/encoder.h"

#include <mutex>

#include "base/text.h"
#include "core/cancellable_process.h"
#include "core/files.h"
#include "core/paths.h"
#include "platform/shell.h"

namespace mirn {
namespace {

// Guards `cached_encoder`. It is held only to read or store the path, not while candidates are
// started, so two threads may search at once and the later store stays.
std::mutex cache_mutex;
std::optional<Path> cached_encoder;

bool is_separator(const platform::EncoderTarget& target, char c) {
  return c == '/' || (target.windows_paths && c == '\\');
}

bool is_absolute(const platform::EncoderTarget& target, std::string_view path) {
  if (!target.windows_paths) return path.starts_with('/');
  // Two leading separators begin a network path, as in \\server\share.
  if (path.size() >= 2 && is_separator(target, path[0]) && is_separator(target, path[1])) return true;
  // C:\x is absolute. C:x is not, since it depends on the current folder of that drive.
  return path.size() >= 3 && is_ascii_letter(path[0]) && path[1] == ':' && is_separator(target, path[2]);
}

std::vector<std::string> pieces_of(const platform::EncoderTarget& target, std::string_view path) {
  std::vector<std::string> pieces;
  std::string piece;
  // The added slash ends the last name, which the loop would otherwise never store.
  for (const char c : std::string(path) + '/') {
    if (!is_separator(target, c)) {
      piece += c;
      continue;
    }
    if (!piece.empty() && piece != ".") pieces.push_back(target.windows_paths ? to_lower_ascii(piece) : piece);
    piece.clear();
  }
  return pieces;
}

// Quotes keep separators inside an entry and are dropped.
std::vector<std::string> path_entries(std::string_view search_path, char separator) {
  // Starts with one empty entry, so there is always a last one to append to. With ';' as
  // separator, "C:\a;b";C:\c gives C:\a;b and C:\c.
  std::vector<std::string> entries(1);
  bool quoted = false;
  for (const char c : search_path) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == separator && !quoted) {
      entries.emplace_back();
    } else {
      entries.back() += c;
    }
  }
  return entries;
}

std::vector<Path> encoder_candidates() {
  const auto& target = platform::encoder_target();
  std::vector<Path> candidates;
  const auto add = [&](const Path& folder) {
    if (auto file = folder.child(target.ffmpeg_executable)) candidates.push_back(std::move(*file));
  };
  // The order is the preference: the first candidate that answers wins, so a copy in the tools
  // folder goes before an installed one.
  add(data_dir() / "tools");
  if (const auto local = platform::environment_variable("LOCALAPPDATA"))
    add(Path(*local) / "Microsoft" / "WinGet" / "Links");
  if (const auto search_path = platform::environment_variable("PATH")) {
    // If the launcher's own path is unknown, the empty text turns off the filter for its folder.
    const auto own = platform::executable_path();
    for (auto& folder : encoder_search_folders(target, *search_path, own ? own->parent().text() : std::string()))
      add(Path(std::move(folder)));
  }
  return candidates;
}

// Starting the program shows more than its presence does: a file that cannot run, or ends with an
// error, is passed over.
bool answers_version(const Path& candidate) {
  if (!is_file(candidate)) return false;
  const auto started = platform::spawn(encoder_command(candidate, {"-version"}));
  return started && started->process->wait() == 0;
}

}  // namespace

std::vector<std::string> encoder_search_folders(const platform::EncoderTarget& target, std::string_view search_path,
                                                std::string_view own_folder) {
  const auto own = pieces_of(target, own_folder);
  std::vector<std::string> folders;
  for (auto& entry : path_entries(search_path, target.search_path_separator)) {
    // A relative entry would depend on the current folder, and an empty one fails the same test.
    // The own folder is compared name by name, so a trailing separator, or another case under
    // Windows rules, does not hide it.
    if (!is_absolute(target, entry) || (!own.empty() && pieces_of(target, entry) == own)) continue;
    folders.push_back(std::move(entry));
  }
  return folders;
}

std::optional<Path> find_ffmpeg() {
  {
    const std::scoped_lock lock(cache_mutex);
    // Checked on disk at each call, so a removed ffmpeg leads to a new search. A search without a
    // result is not remembered, and the next call tries again.
    if (cached_encoder && is_file(*cached_encoder)) return cached_encoder;
  }
  for (auto& candidate : encoder_candidates()) {
    if (!answers_version(candidate)) continue;
    const std::scoped_lock lock(cache_mutex);
    cached_encoder = candidate;
    return candidate;
  }
  return std::nullopt;
}

platform::Command encoder_command(const Path& ffmpeg, std::vector<std::string> arguments) {
  return {.program = ffmpeg, .arguments = std::move(arguments)};
}

Result<EncoderRun> run_encoder(const Path& ffmpeg, std::vector<std::string> arguments) {
  const auto output = TRY(run_cancellable(encoder_command(ffmpeg, std::move(arguments))));
  return EncoderRun{to_valid_utf8(output.stderr_bytes), output.exit_code};
}

std::string encoder_failure_lines(std::string_view error_output) {
  auto lines = split_lines(error_output);
  // Drops the empty piece after a final line break, which would otherwise be taken for the last
  // line.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) return {};
  if (lines.size() == 1) return std::string(lines.back());
  // The last line goes first: an output ending in the lines "a", "b", "c" gives "c | b".
  return fmt::format("{} | {}", lines.back(), lines[lines.size() - 2]);
}

Result<std::string> run_frame_ffmpeg(std::vector<std::string> arguments) {
  const auto ffmpeg = find_ffmpeg();
  if (!ffmpeg) return fail("FFMPEG_MISSING");
  auto run = TRY(run_encoder(*ffmpeg, std::move(arguments)));
  if (run.exit_code != 0) return fail("ffmpeg failed: {}", encoder_failure_lines(run.error_output));
  return std::move(run.error_output);
}

std::optional<double> parse_duration(std::string_view error_output) {
  static constexpr std::string_view kMarker = "Duration: ";
  const auto start = error_output.find(kMarker);
  if (start == std::string_view::npos) return std::nullopt;
  // "Duration: 00:01:30.50, start: 0" leaves "00:01:30.50", which gives 0 * 3600 + 1 * 60 + 30.5 =
  // 90.5 seconds. "N/A" has no three parts and gives nothing, while a part that is no number
  // counts as 0.
  auto rest = error_output.substr(start + kMarker.size());
  rest = trim(rest.substr(0, rest.find(',')));
  const auto parts = split(rest, ':');
  if (parts.size() < 3) return std::nullopt;
  const auto number = [](std::string_view part) { return parse_number(trim(part)).value_or(0); };
  return number(parts[0]) * 3600 + number(parts[1]) * 60 + number(parts[2]);
}

std::optional<double> probe_duration(const Path& video) {
  const auto ffmpeg = find_ffmpeg();
  if (!ffmpeg) return std::nullopt;
  // Given an input but no output, ffmpeg describes the file and then exits with an error, so the
  // exit code is not looked at.
  const auto run = run_encoder(*ffmpeg, {"-i", video.text()});
  if (!run) return std::nullopt;
  return parse_duration(run->error_output);
}

// Always three decimals with a point: 12.5 becomes "12.500".
std::string encoder_time(double seconds) { return fmt::format("{:.3f}", seconds); }

Result<void> start_ffmpeg_install() {
  // `&` runs each command whatever the one before it returned, and `pause` keeps the window open
  // so that winget's messages can be read.
  const auto install = fmt::format(
      "winget install --id {} -e --accept-source-agreements --accept-package-agreements & echo. & echo Done - go "
      "back to Mirn Client. & pause",
      kFfmpegPackage);
  // The inner `start` opens the console window; the outer interpreter needs none.
  TRY(platform::spawn({.program = platform::system32_dir("cmd.exe"),
                       .arguments = {"/c", "start", "Mirn - ffmpeg", "cmd", "/c", install}}));
  // Success means only that the command was started. The installation goes on in its own window,
  // and nothing here waits for it.
  return {};
}

}  // namespace mirn
