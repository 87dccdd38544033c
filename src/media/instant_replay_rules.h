#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/path.h"
#include "platform/desktop.h"

// The arithmetic of instant replay: the recorder's command line, its ring, and which segments a save takes. Pure, so
// the Windows capture is checked everywhere.

namespace mirn {

/// Tried in this order: the graphics cards' encoders before the processor's.
inline constexpr std::array<std::string_view, 4> kH264Encoders = {"h264_nvenc", "h264_amf", "h264_qsv", "libx264"};

/// Segments in the ring for the `irSeconds` setting: 12, 35, or 20 for any other value.
int ir_ring_files(std::int64_t seconds_setting);
/// The length of a save: 15 or 60 when set so, else 30.
int ir_save_seconds(std::int64_t seconds_setting);
/// 30 when set so, else 60.
int ir_frames_per_second(std::int64_t fps_setting);

/// A short black test picture through `encoder`, to nowhere: exits with 0 where the encoder works.
std::vector<std::string> h264_probe_arguments(std::string_view encoder);
/// What each encoder is tuned with; an unknown name gets the processor's.
std::vector<std::string> encoder_own_arguments(std::string_view encoder);

/// The display output that Windows captures from, and its top-left corner on the desktop.
struct OutputChoice {
  int index = 0;
  int origin_x = 0;
  int origin_y = 0;

  bool operator==(const OutputChoice&) const = default;
};

/// The first of the outputs (in the screen source's order) that holds the centre of the window's inside, taken with
/// integer halves; an output's left and top edges belong to it, its right and bottom ones do not. When none holds
/// it, output 0 with the origin (0, 0).
OutputChoice choose_output(const std::vector<platform::Rect>& outputs, const platform::Rect& client);

/// The window's inside made even in both directions. Fails with "game window too small" below 200 x 150.
Result<platform::Rect> capture_area(const platform::Rect& client);

struct CapturePlan {
  std::string_view source;  ///< The platform's screen source: "ddagrab" on Windows, "x11grab" on X11.
  std::string display;      ///< The X11 display; unused on Windows.
  int output = 0;           ///< The display output, which Windows captures from.
  int origin_x = 0;         ///< The output's top-left corner on the desktop.
  int origin_y = 0;
  platform::Rect area;  ///< On the desktop, even in size.
  int fps = 60;
  int ring_files = 20;
  std::string encoder;
  Path segment_pattern;  ///< "seg%03d.ts" in the segment folder.
};

/// The recorder's command line after the program: two-second MPEG-TS segments in a ring.
std::vector<std::string> recorder_arguments(const CapturePlan& plan);

// Saving.

struct SegmentFile {
  Path path;
  std::int64_t written_ms = 0;
};

/// The request's time: its `at` when that is a whole number, else `now`.
std::int64_t request_time(const Json& request, std::int64_t now);
/// How long a save waits for the segments after `at` to be written: at most 5 s.
std::int64_t save_wait_ms(std::int64_t at, std::int64_t now);
/// The segments written from `seconds` and 500 ms before `at` until 2400 ms after it, oldest first, equal times by
/// path.
std::vector<SegmentFile> choose_segments(std::vector<SegmentFile> segments, std::int64_t at, int seconds);
/// "file '{}'\n" with forward slashes and every quote closed, escaped and reopened.
std::string concat_list_line(const Path& segment);
/// The start of the last `seconds` with two decimals, when the joined video is longer by more than 0.6 s.
std::optional<std::string> trim_start(double duration, int seconds);

/// "2025-03-07_21-04-05_instant" in local time.
std::string instant_frame_name(std::int64_t at);
/// "21:04" in local time.
std::string ir_title_time(std::int64_t at);
/// The side file of a saved replay, in its key order.
Json instant_frame_meta(const Json& request, std::int64_t at, std::int64_t seconds);

}  // namespace mirn
