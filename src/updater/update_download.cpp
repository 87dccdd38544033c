#include "updater/update_download.h"

#include "base/text.h"
#include "core/files.h"
#include "core/ui_events.h"
#include "game/registry.h"
#include "net/http.h"
#include "platform/clock.h"
#include "platform/crypto.h"
#include "platform/environment.h"
#include "updater/executable.h"
#include "updater/update_state.h"

namespace mirn {
namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(120);

class Progress {
 public:
  Progress(const LauncherRelease& release, bool startup) : release_(release), startup_(startup) {}

  void emit(std::string_view state, const Json& extra) const {
    Json event = {{"state", state},
                  {"version", release_.version},
                  {"notes", release_.notes},
                  {"total", release_.size},
                  {"startup", startup_}};
    for (const auto& [key, value] : extra.items()) event[key] = value;
    emit_update_event(event);
  }

  bool startup() const { return startup_; }

 private:
  const LauncherRelease& release_;
  bool startup_;
};

struct Received {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  std::string digest;
};

Result<Received> receive(const Path& part, const LauncherRelease& release, const Progress& progress) {
  Received received;
  platform::File file;
  platform::Hasher hasher(platform::DigestKind::kSha256);
  auto interval_start = steady_now();
  const auto head = TRY(download_agent().stream(
      {.url = release.url}, {.on_head = [&](const HttpHead& head) -> Result<void> {
                               if (head.status != 200) return fail("download: HTTP {}", head.status);
                               received.total = release.size;
                               if (received.total == 0) {
                                 received.total = static_cast<std::uint64_t>(
                                     parse_integer(head.header("Content-Length")).value_or(0));
                               }
                               file = TRY(platform::File::open(part, platform::OpenMode::kTruncate));
                               return {};
                             },
                             .on_body = [&](std::string_view piece) -> Result<void> {
                               const auto room = kMaxUpdateBytes - received.done;
                               if (room == 0) return {};
                               piece = piece.substr(0, std::min<std::uint64_t>(room, piece.size()));
                               TRY(file.write(piece));
                               hasher.update(piece);
                               received.done += piece.size();
                               if (elapsed_since(interval_start) >= kProgressInterval) {
                                 progress.emit("downloading", {{"done", received.done}, {"total", received.total}});
                                 interval_start = steady_now();
                               }
                               return {};
                             }}));
  // A status without a body never reaches `on_head` with a body, but an empty 200 still needs its file.
  if (head.status != 200) return fail("download: HTTP {}", head.status);
  if (!file) file = TRY(platform::File::open(part, platform::OpenMode::kTruncate));
  file.close();
  received.digest = hasher.finish();
  return received;
}

Result<void> stage(const Path& exe, const LauncherRelease& release, const Received& received) {
  const auto part = beside_exe(exe, ".new");
  const auto staged = beside_exe(exe, ".staged");
  std::ignore = remove_file_if_present(staged);
  if (auto moved = platform::rename_replacing(part, staged); !moved) return Failure(moved.error());
  const Json record = {{"version", release.version}, {"sha256", release.sha256}, {"size", received.done}};
  if (auto written = write_file(beside_exe(exe, ".staged.json"), to_json_text(record)); !written) {
    std::ignore = remove_file_if_present(staged);
    return Failure(written.error());
  }
  return {};
}

Result<void> fetch_and_stage(const Path& exe, const LauncherRelease& release, const Progress& progress) {
  const auto received = TRY(receive(beside_exe(exe, ".new"), release, progress));
  progress.emit("verifying", {{"done", received.done}, {"total", received.total}});
  if (release.size > 0 && received.done != release.size) {
    return fail("download incomplete ({} of {} bytes)", received.done, release.size);
  }
  if (!same_digest(release.sha256, received.digest)) {
    return fail("the download is damaged (checksum) - nothing was changed");
  }
  return stage(exe, release, received);
}

// A launcher that the updater restarted after a failure must not open the update screen and restart into the
// updater again by itself, or a swap that keeps failing would loop for ever.
bool started_after_failed_update() {
  const auto& arguments = platform::command_line();
  return arguments.size() > 1 && arguments[1] == "--no-update";
}

}  // namespace

bool same_digest(std::string_view expected, std::string_view actual) { return equals_ignore_case(expected, actual); }

Result<void> download_and_stage(const Path& exe, const LauncherRelease& release, bool forced) {
  const Progress progress(release,
                          startup_check_flag().load() && any_game_in_state("idle") && !started_after_failed_update());
  progress.emit("downloading", {{"done", 0}});
  if (auto staged = fetch_and_stage(exe, release, progress); !staged) {
    std::ignore = remove_file_if_present(beside_exe(exe, ".new"));
    emit_update_event({{"state", "error"}, {"error", staged.error().text}, {"startup", progress.startup()}});
    return staged;
  }
  mark_update_staged(exe);
  progress.emit("ready", {{"done", release.size}});
  if (!forced) show_toast("ok", fmt::format("Launcher update {} is ready - restart to use it", release.version));
  return {};
}

void remove_staged_update() {
  const auto exe = exe_dir_writable();
  if (!exe) return;
  std::ignore = platform::remove_file(beside_exe(*exe, ".staged"));
  std::ignore = platform::remove_file(beside_exe(*exe, ".staged.json"));
}

}  // namespace mirn
