#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/path.h"
#include "platform/clock.h"
#include "platform/environment.h"

// Instant replay: while a game runs, an encoder keeps its window's last seconds as a ring of two-second segments,
// and the in-game client mod asks for them to be saved as a Frame. At most one recorder per profile; every call may
// come from any thread and returns at once, the waiting happens on threads of the recorder's own.

namespace mirn {

/// The `instantReplay` setting: true only when it is the boolean true.
bool ir_enabled();
/// An extra setting when it is a whole number that fits 64 bits, else `fallback`.
std::int64_t read_number_setting(std::string_view key, std::int64_t fallback);

/// Starts recording the game of `profile` unless instant replay is off or the profile is starting or recording
/// already. The profile is taken at once, so a stop meanwhile cancels the start. A failed start is logged, kept as
/// the last error and shown as a toast.
void ir_start(const std::string& profile, platform::ProcessId process);
/// Ends the profile's recorder or cancels its start. Its segments go once the saves that read them have ended.
void ir_stop(const std::string& profile);
void ir_stop_all();
/// Waits until the stopped recorders have cleaned up, at most `limit`. For the launcher's exit.
void await_ir_cleanup(Milliseconds limit);

/// The profiles whose encoder runs.
std::vector<std::string> ir_recording_profiles();
/// The newest problem of any recorder; empty after a successful start.
std::string ir_last_error();

/// The H.264 encoder that works here, found once by test encodings; nothing when none does. Concurrent first
/// callers wait for the one search.
std::optional<std::string> probe_h264_encoder();

/// The ring's folder: the profile's in the data folder's cache.
Path ir_cache_dir(std::string_view profile);
/// The profile's folder that it shares with the client mod, holding the state and the request file.
Path ir_exchange_dir(std::string_view profile);
/// Writes the state file {"active": false, "at": now}. Errors are ignored: the file only informs the client mod.
void write_inactive_state(std::string_view profile);

// Between the recorder and its controller.

/// True while the profile's recorder with this serial is registered and its encoder runs.
bool ir_recorder_alive(const std::string& profile, std::uint64_t serial);
/// Removes a recorder whose encoder has ended by itself, keeping its error, so that the game can record again.
void ir_retire(const std::string& profile, std::uint64_t serial);

/// A save of the profile's ring counts from here until the object goes, so that the ring waits for it.
class [[nodiscard]] SaveInProgress {
 public:
  explicit SaveInProgress(std::string profile);
  SaveInProgress(SaveInProgress&& other) noexcept;
  SaveInProgress(const SaveInProgress&) = delete;
  SaveInProgress& operator=(const SaveInProgress&) = delete;
  SaveInProgress& operator=(SaveInProgress&&) = delete;
  ~SaveInProgress();

 private:
  std::string profile_;
};

}  // namespace mirn
