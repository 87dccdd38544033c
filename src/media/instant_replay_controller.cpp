/*
 * Turns request files dropped by the client mod into finished Frames. One loop per recording polls
 * the exchange folder, keeps the state file fresh and hands each request to a background thread,
 * so a slow save does not hold up the next request. That thread waits for the ring to catch up,
 * picks segments by their write time, joins them without encoding again, trims the front and
 * renames the video into place last. Saves of all profiles share one set of reserved names behind
 * a mutex.
 */
#include "media/instant_replay_controller.h"

#include <cmath>
#include <mutex>
#include <set>

#include "base/text.h"
#include "core/files.h"
#include "core/log.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "media/encoder.h"
#include "media/instant_replay.h"
#include "media/instant_replay_rules.h"
#include "platform/clock.h"

namespace mirn {
namespace {

// Also bounds how late a stop is noticed: the flag is read once per pass.
constexpr Milliseconds kPass{400};
constexpr std::int64_t kStatePeriodMs = 4000;
constexpr int kNameAttempts = 1000;

Path request_file(const std::string& profile) { return ir_exchange_dir(profile) / "instant-replay-save.json"; }

// Both settings and time are read afresh at each call, so a changed length reaches the client mod
// with the next refresh. The length is the one a save would use: a setting of 45 is written as 30.
void write_active_state(const std::string& profile) {
  Json state = Json::object();
  state["active"] = true;
  state["seconds"] = ir_save_seconds(read_number_setting("irSeconds", 30));
  state["at"] = unix_time_ms();
  std::ignore = write_file(ir_exchange_dir(profile) / "instant-replay.json", state.dump());
}

void save_thread(const std::string& profile, const Json& request, const SaveInProgress& /*counted*/) {
  const auto saved = ir_save(profile, request);
  if (!saved) {
    log_line("instant replay: save failed: {}", saved.error().text);
    show_toast("error", fmt::format("Instant replay not saved: {}", saved.error().text));
    return;
  }
  log_line("instant replay: saved {}", *saved);
  emit_page_event("replays", Json{{"replays", 0}, {"frames", 1}});
}

// SaveInProgress cannot be copied, so a shared pointer holds it and the closure stays copyable.
// The count ends when the last copy of the closure goes, after save_thread has returned.
void start_save(const std::string& profile, Json request) {
  // Counted before the thread runs, so that a stop right now keeps the ring for it.
  auto counted = std::make_shared<SaveInProgress>(profile);
  run_in_background([profile, request = std::move(request), counted] { save_thread(profile, request, *counted); });
}

/// The encoder's last line of error output, or "ffmpeg failed".
Result<void> run_ffmpeg(const Path& ffmpeg, std::vector<std::string> arguments) {
  const auto run = TRY(run_encoder(ffmpeg, std::move(arguments)));
  if (run.exit_code == 0) return {};
  auto lines = split_lines(run.error_output);
  // The lines are views into `run.error_output`, so `run` must outlive them. Blank lines go first,
  // or a trailing newline would become the message.
  std::erase_if(lines, [](std::string_view line) { return trim(line).empty(); });
  if (lines.empty()) return fail("ffmpeg failed");
  auto line = lines.back();
  if (line.ends_with('\r')) line.remove_suffix(1);
  return fail("{}", line);
}

// A segment's age comes from its modification time and not from its number: the ring reuses
// numbers, so seg000 may be newer than seg019. A folder that cannot be listed and a ring with
// nothing in the window give the same error.
Result<std::vector<SegmentFile>> recent_segments(const Path& folder, std::int64_t at, int seconds) {
  const auto entries = platform::list_directory(folder);
  if (!entries) return fail("nothing recorded yet");
  std::vector<SegmentFile> segments;
  for (const auto& entry : *entries) {
    // Saves put their concat list and joined video in this folder too; the ending keeps those out.
    if (!entry.is_file() || !entry.path.text().ends_with(".ts")) continue;
    segments.push_back({entry.path, entry.modified_ms()});
  }
  auto chosen = choose_segments(std::move(segments), at, seconds);
  if (chosen.empty()) return fail("nothing recorded yet");
  return chosen;
}

Result<void> write_concat_list(const Path& list, const std::vector<SegmentFile>& segments) {
  std::string text;
  for (const auto& segment : segments) text += concat_list_line(segment.path);
  return write_file(list, text);
}

// Guards `reserved_names`. The names carry no folder, so two profiles that save in the same second
// get different names as well.
std::mutex reserved_mutex;
std::set<std::string> reserved_names;

// The temporary video and the side file count too, since a save would overwrite them. A name that
// `child` rejects is treated as taken.
bool frame_name_free(const Path& frames, const std::string& name) {
  for (const std::string_view extension : {".mp4", ".mp4.tmp", ".json"}) {
    const auto file = frames.child(name + std::string(extension));
    if (!file || path_exists(*file)) return false;
  }
  return true;
}

}  // namespace

// The test and the insertion happen under one lock, so two saves cannot pick the same name. The
// candidates are `base`, then "base-2" up to "base-1000"; when all are taken `name_` stays empty,
// which the caller has to check.
ReservedFrameName::ReservedFrameName(const Path& frames, const std::string& base) {
  const std::lock_guard lock(reserved_mutex);
  for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
    auto name = attempt == 1 ? base : fmt::format("{}-{}", base, attempt);
    if (reserved_names.contains(name) || !frame_name_free(frames, name)) continue;
    reserved_names.insert(name);
    name_ = std::move(name);
    return;
  }
}

ReservedFrameName::~ReservedFrameName() {
  const std::lock_guard lock(reserved_mutex);
  reserved_names.erase(name_);
}

void ir_controller_loop(const std::string& profile, std::uint64_t serial,
                        const std::shared_ptr<std::atomic<bool>>& stop) {
  std::ignore = create_directories(ir_exchange_dir(profile));
  // A request left from before this recording must not trigger a save now.
  std::ignore = remove_file_if_present(request_file(profile));
  std::int64_t last_state = 0;
  bool ended = false;
  while (!stop->load()) {
    const auto now = unix_time_ms();
    if (last_state == 0 || now - last_state > kStatePeriodMs) {
      last_state = now;
      // Checked only when the state is due, the first time at once: the recorder must be
      // registered with its encoder running before this thread starts, or the loop retires it on
      // its first pass.
      if (!ir_recorder_alive(profile, serial)) {
        ended = true;
        break;
      }
      write_active_state(profile);
    }
    if (auto text = read_file(request_file(profile))) {
      // Removed before the save starts, or the next pass would find the same request and save it
      // again. Text that is no JSON still starts a save, with a null request.
      std::ignore = remove_file_if_present(request_file(profile));
      start_save(profile, parse_json(*text).value_or(Json()));
    }
    sleep_for(kPass);
  }
  // After a stop `ended` is false and the recorder is left to whoever stopped it.
  if (ended) ir_retire(profile, serial);
  write_inactive_state(profile);
}

Result<std::string> ir_save(const std::string& profile, const Json& request) {
  const auto at = request_time(request, system_time_ms());
  // The wait must come before the folder is listed: the segment that holds the requested moment is
  // still being written when the request arrives.
  sleep_for(Milliseconds(save_wait_ms(at, system_time_ms())));
  const int seconds = ir_save_seconds(read_number_setting("irSeconds", 30));
  const auto folder = ir_cache_dir(profile);
  const auto segments = TRY(recent_segments(folder, at, seconds));
  const auto ffmpeg = find_ffmpeg();
  if (!ffmpeg) return fail("ffmpeg is missing");
  const auto frames = ir_exchange_dir(profile) / "frames";
  TRY(create_directories(frames));
  // Lives until the function returns, so the name stays taken while the files that claim it on
  // disk are still being made.
  const ReservedFrameName reserved(frames, instant_frame_name(at));
  const auto& name = reserved.name();
  if (name.empty()) return fail("no free name for the replay");
  const auto file = [&](const Path& in, std::string_view suffix) { return in.child(name + std::string(suffix)); };

  const auto list = TRY(file(folder, ".txt"));
  const auto joined = TRY(file(folder, ".joined.mp4"));
  const auto video = TRY(file(frames, ".mp4.tmp"));
  const auto meta_file = TRY(file(frames, ".json"));
  const auto saved = TRY(file(frames, ".mp4"));
  TRY(write_concat_list(list, segments));
  // Copying the streams avoids a second encoding. "-safe 0" lets the concat reader accept absolute
  // paths.
  TRY(run_ffmpeg(*ffmpeg, {"-hide_banner", "-loglevel", "error", "-y", "-f", "concat", "-safe", "0", "-i", list.text(),
                           "-c", "copy", "-movflags", "+faststart", joined.text()}));
  std::ignore = remove_file_if_present(list);
  // An unknown duration counts as 0, which means no trimming: the joined video is then kept whole.
  const auto duration = probe_duration(joined).value_or(0);
  if (const auto start = trim_start(duration, seconds)) {
    // The format is named because the ending ".mp4.tmp" tells ffmpeg none. With copied streams the
    // seek goes to a key frame, not to an arbitrary picture.
    TRY(run_ffmpeg(*ffmpeg, {"-hide_banner", "-loglevel", "error", "-y", "-ss", *start, "-i", joined.text(), "-c",
                             "copy", "-movflags", "+faststart", "-f", "mp4", video.text()}));
    std::ignore = remove_file_if_present(joined);
  } else {
    TRY(platform::rename_replacing(joined, video));
  }
  const auto length = probe_duration(video);
  const auto meta = instant_frame_meta(request, at, length ? std::llround(*length) : seconds);
  // The side file is written before the video gets its final name, so whoever finds the ".mp4"
  // finds its details too.
  TRY(write_file(meta_file, meta.dump(2)));
  TRY(platform::rename_replacing(video, saved));
  return name;
}

}  // namespace mirn
