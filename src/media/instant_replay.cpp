#include "media/instant_replay.h"

#include <atomic>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "base/guarded.h"
#include "base/text.h"
#include "config/extra.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "media/encoder.h"
#include "media/instant_replay_controller.h"
#include "media/instant_replay_rules.h"
#include "platform/desktop.h"
#include "platform/game_window.h"
#include "platform/machine.h"
#include "platform/processes.h"
#include "platform/subprocess.h"

namespace mirn {
namespace {

constexpr Milliseconds kStartDelay{4000};
constexpr int kExitChecks = 30;
constexpr Milliseconds kExitCheckPeriod{100};
// A save waits at most 5 s for its segments and then copies them; far longer means a stuck encoder.
constexpr Milliseconds kSaveWaitLimit{60'000};

using StopFlag = std::shared_ptr<std::atomic<bool>>;

struct Recorder {
  std::uint64_t serial = 0;
  StopFlag stop;
  bool recording = false;  ///< False while the start runs: the entry only holds the profile.
  std::shared_ptr<platform::Process> process;
  std::shared_ptr<platform::Job> job;
  platform::File input;
};

Guarded<std::unordered_map<std::string, Recorder>>& recorders() {
  static auto& map = *new Guarded<std::unordered_map<std::string, Recorder>>;
  return map;
}

std::atomic<std::uint64_t> last_serial = 0;

Guarded<std::string>& last_error() {
  static auto& text = *new Guarded<std::string>;
  return text;
}

// A dead encoder's late words must not overwrite the state of a recorder started after it.
void set_last_error_of(std::uint64_t serial, std::string text) {
  auto error = last_error().lock();
  if (serial == last_serial) *error = std::move(text);
}

// Counts that outlive a recorder: the saves that read a ring, and the stopped rings not yet cleaned up.
struct Counters {
  std::mutex mutex;
  std::condition_variable changed;
  std::unordered_map<std::string, int> saves;
  std::unordered_map<std::string, int> cleanups;
};

Counters& counters() {
  static auto& shared = *new Counters;
  return shared;
}

void await_saves(const std::string& profile) {
  auto& shared = counters();
  std::unique_lock lock(shared.mutex);
  shared.changed.wait_for(lock, kSaveWaitLimit, [&] { return !shared.saves.contains(profile); });
}

// A new ring takes the folder only once the last one of the profile has been cleaned up, which deletes it.
void await_clean_up(const std::string& profile) {
  auto& shared = counters();
  std::unique_lock lock(shared.mutex);
  shared.changed.wait_for(lock, kSaveWaitLimit, [&] { return !shared.cleanups.contains(profile); });
}

/// The encoder's error output: each line goes to the log and becomes the last error.
void read_errors(const std::string& profile, std::uint64_t serial, platform::File pipe) {
  std::string pending;
  const auto take_line = [&](std::string_view line) -> bool {
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!is_valid_utf8(line)) return false;
    log_line("instant replay ({}): {}", profile, line);
    set_last_error_of(serial, std::string(line));
    return true;
  };
  std::ignore = read_chunks(pipe, [&](std::string_view chunk) -> Result<void> {
    pending += chunk;
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      if (!take_line(std::string_view(pending).substr(0, end))) return fail("not text");
      pending.erase(0, end + 1);
    }
    return {};
  });
}

/// The end of a recording: the encoder ends, and the ring goes once no save reads it.
void clean_up(const std::shared_ptr<platform::Process>& process, const std::string& profile) {
  if (process) {
    for (int check = 0; check < kExitChecks && process->is_running(); ++check) sleep_for(kExitCheckPeriod);
    std::ignore = process->terminate();
    process->wait();
  }
  await_saves(profile);
  std::ignore = remove_tree(ir_cache_dir(profile));
  write_inactive_state(profile);
  auto& shared = counters();
  const std::lock_guard lock(shared.mutex);
  if (--shared.cleanups[profile] <= 0) shared.cleanups.erase(profile);
  shared.changed.notify_all();
}

void start_clean_up(const std::shared_ptr<platform::Process>& process, const std::string& profile) {
  {
    const std::lock_guard lock(counters().mutex);
    ++counters().cleanups[profile];
  }
  if (start_detached([process, profile] { clean_up(process, profile); })) return;
  // Without a thread the caller cleans up itself.
  clean_up(process, profile);
}

/// Asks the encoder to finish and lets go of it; closing the job's last share ends it at once.
void end_recorder(const std::string& profile, Recorder recorder) {
  recorder.stop->store(true);
  if (!recorder.recording) return;
  if (recorder.input) std::ignore = recorder.input.write("q");
  recorder.input.close();
  start_clean_up(recorder.process, profile);
  recorder.job.reset();
}

std::optional<Recorder> take_recorder(const std::string& profile, std::optional<std::uint64_t> serial) {
  auto map = recorders().lock();
  const auto found = map->find(profile);
  if (found == map->end() || (serial && found->second.serial != *serial)) return std::nullopt;
  auto recorder = std::move(found->second);
  map->erase(found);
  return recorder;
}

Result<platform::Rect> game_client_area(platform::ProcessId process) {
  if (process == 0) return fail("game window not found");
  const auto window = platform::find_game_window(platform::process_parent_map(process));
  if (window == 0) return fail("game window not found");
  const auto client = platform::game_window_area(window);
  if (!client) return fail("game window not found");
  return capture_area(*client);
}

Result<void> cancelled() { return Failure(Error{"cancelled", Cause::kCancelled}); }

Result<void> record(const std::string& profile, platform::ProcessId process, std::uint64_t serial,
                    const StopFlag& stop) {
  const auto ffmpeg = find_ffmpeg();
  if (!ffmpeg) return fail("ffmpeg is missing - install it on the Replays page");
  const auto encoder = probe_h264_encoder();
  if (!encoder) return fail("no H.264 encoder found in ffmpeg");
  sleep_for(kStartDelay);
  if (stop->load()) return cancelled();

  const auto area = TRY(game_client_area(process));
  const auto& target = platform::encoder_target();
  CapturePlan plan{.source = target.screen_source, .area = area, .encoder = *encoder};
  if (plan.source == "ddagrab") {
    // Windows captures one display output at a time, at offsets from its corner.
    const auto output = choose_output(platform::display_outputs(), area);
    plan.output = output.index;
    plan.origin_x = output.origin_x;
    plan.origin_y = output.origin_y;
  } else {
    plan.display = platform::environment_variable("DISPLAY").value_or(":0");
  }
  if (stop->load()) return cancelled();

  // An earlier recording's saves may still read the old ring.
  const auto folder = ir_cache_dir(profile);
  await_clean_up(profile);
  await_saves(profile);
  std::ignore = remove_tree(folder);
  TRY(create_directories(folder));
  plan.fps = ir_frames_per_second(read_number_setting("irFps", 60));
  plan.ring_files = ir_ring_files(read_number_setting("irSeconds", 30));
  plan.segment_pattern = folder / "seg%03d.ts";

  auto command = encoder_command(*ffmpeg, recorder_arguments(plan));
  command.input = platform::Stream::kPipe;
  command.error = platform::Stream::kPipe;
  command.priority = platform::Priority::kBelowNormal;
  command.job = platform::JobMode::kEndsWithLauncher;
  auto child = TRY(platform::spawn(command));

  {
    auto map = recorders().lock();
    const auto found = map->find(profile);
    if (found == map->end() || found->second.serial != serial || stop->load()) {
      // Stopped while the encoder started: it ends with its job, here and now.
      std::ignore = child.process->terminate();
      return cancelled();
    }
    auto& recorder = found->second;
    recorder.recording = true;
    recorder.process = child.process;
    recorder.job = child.job;
    recorder.input = std::move(child.input);
  }
  set_last_error_of(serial, {});
  log_line("instant replay: recording {} with {}, output {}, {}x{} at {} fps", profile, *encoder, plan.output,
           area.width, area.height, plan.fps);
  if (child.error) {
    auto pipe = std::make_shared<platform::File>(std::move(child.error));
    run_in_background([profile, serial, pipe] { read_errors(profile, serial, std::move(*pipe)); });
  }
  run_in_background([profile, serial, stop] { ir_controller_loop(profile, serial, stop); });
  return {};
}

void start_thread(const std::string& profile, platform::ProcessId process, std::uint64_t serial, const StopFlag& stop) {
  const auto started = record(profile, process, serial, stop);
  if (started) return;
  // Only the profile's own reservation goes: a stop may have made room for a newer start.
  std::ignore = take_recorder(profile, serial);
  if (started.error().cause == Cause::kCancelled) return;
  log_line("instant replay: {}", started.error().text);
  set_last_error_of(serial, started.error().text);
  show_toast("error", fmt::format("Instant replay could not start: {}", started.error().text));
}

}  // namespace

bool ir_enabled() { return extra_setting(*lock_settings(), "instantReplay") == Json(true); }

std::int64_t read_number_setting(std::string_view key, std::int64_t fallback) {
  const auto value = extra_setting(*lock_settings(), key);
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    return number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? static_cast<std::int64_t>(number)
               : fallback;
  }
  return value.is_number_integer() ? value.get<std::int64_t>() : fallback;
}

void ir_start(const std::string& profile, platform::ProcessId process) {
  std::uint64_t serial = 0;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  {
    // The setting is read under the recorders' lock: a switch-off saves first and then stops what is registered, so
    // a start that still read "on" is registered before that stop looks.
    auto map = recorders().lock();
    if (!ir_enabled() || map->contains(profile)) return;
    serial = ++last_serial;
    map->emplace(profile, Recorder{.serial = serial, .stop = stop});
  }
  if (start_detached([=] { start_thread(profile, process, serial, stop); })) return;
  std::ignore = take_recorder(profile, serial);
  log_line("instant replay: no thread for the recorder");
}

void ir_stop(const std::string& profile) {
  if (auto recorder = take_recorder(profile, std::nullopt)) end_recorder(profile, std::move(*recorder));
}

void ir_stop_all() {
  std::vector<std::string> profiles;
  {
    // A lock taken in the loop's head would end before the loop.
    const auto map = recorders().lock();
    for (const auto& [profile, recorder] : *map) profiles.push_back(profile);
  }
  for (const auto& profile : profiles) ir_stop(profile);
}

void await_ir_cleanup(Milliseconds limit) {
  auto& shared = counters();
  std::unique_lock lock(shared.mutex);
  shared.changed.wait_for(lock, limit, [&] { return shared.cleanups.empty(); });
}

std::vector<std::string> ir_recording_profiles() {
  std::vector<std::string> profiles;
  const auto map = recorders().lock();
  for (const auto& [profile, recorder] : *map) {
    if (recorder.recording) profiles.push_back(profile);
  }
  return profiles;
}

std::string ir_last_error() { return last_error().copy(); }

std::optional<std::string> probe_h264_encoder() {
  static const auto choice = []() -> std::optional<std::string> {
    const auto ffmpeg = find_ffmpeg();
    if (!ffmpeg) return std::nullopt;
    for (const auto encoder : kH264Encoders) {
      const auto run = run_encoder(*ffmpeg, h264_probe_arguments(encoder));
      if (run && run->exit_code == 0) return std::string(encoder);
    }
    return std::nullopt;
  }();
  return choice;
}

Path ir_cache_dir(std::string_view profile) {
  return data_dir() / "cache" / "instant-replay" / id_as_file_name(profile);
}

Path ir_exchange_dir(std::string_view profile) { return instance_dir(profile) / "mirn"; }

void write_inactive_state(std::string_view profile) {
  Json state = Json::object();
  state["active"] = false;
  state["at"] = unix_time_ms();
  std::ignore = write_file(ir_exchange_dir(profile) / "instant-replay.json", state.dump());
}

bool ir_recorder_alive(const std::string& profile, std::uint64_t serial) {
  auto map = recorders().lock();
  const auto found = map->find(profile);
  return found != map->end() && found->second.serial == serial && found->second.process &&
         found->second.process->is_running();
}

void ir_retire(const std::string& profile, std::uint64_t serial) {
  auto recorder = take_recorder(profile, serial);
  if (!recorder) return;
  const auto code = recorder->process ? recorder->process->wait_for(Milliseconds(0)) : std::nullopt;
  {
    auto error = last_error().lock();
    if (error->empty()) *error = fmt::format("the recorder ended by itself (exit code {})", code.value_or(0));
  }
  log_line("instant replay: the recorder of {} ended by itself", profile);
  end_recorder(profile, std::move(*recorder));
}

SaveInProgress::SaveInProgress(std::string profile) : profile_(std::move(profile)) {
  const std::lock_guard lock(counters().mutex);
  ++counters().saves[profile_];
}

SaveInProgress::SaveInProgress(SaveInProgress&& other) noexcept : profile_(std::exchange(other.profile_, {})) {}

SaveInProgress::~SaveInProgress() {
  if (profile_.empty()) return;
  auto& shared = counters();
  const std::lock_guard lock(shared.mutex);
  if (--shared.saves[profile_] <= 0) shared.saves.erase(profile_);
  shared.changed.notify_all();
}

}  // namespace mirn
