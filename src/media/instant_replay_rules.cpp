/*
 * Works out what the recorder and a save need from plain numbers, without touching files or
 * keeping state. For recording, the window's rectangle and the settings become a capture plan and
 * then an ffmpeg command line. For saving, the request's time decides how long to wait, which
 * segments count, where to trim and what the Frame is called. The two halves depend on each other:
 * the window of a save is sized for the recorder's segment length and must fit into its ring.
 */
#include "media/instant_replay_rules.h"

#include <algorithm>
#include <limits>

#include "base/text.h"
#include "platform/clock.h"

namespace mirn {
namespace {

// Sets both the key frame distance and the segment length. They must agree, because a segment can
// begin only at a key frame.
constexpr int kSegmentSeconds = 2;
constexpr std::int64_t kBeforeMs = 500;
// Longer than a segment: the one being written at the requested moment ends up to 2000 ms later
// and is still taken, with 400 ms to spare.
constexpr std::int64_t kAfterMs = 2400;
// 200 ms more than `kAfterMs`, so that the window has closed before the folder is listed.
constexpr std::int64_t kSettleMs = 2600;
constexpr std::int64_t kLongestWaitMs = 5000;

// A request's time comes from another program: sums saturate rather than wrap.
std::int64_t add(std::int64_t a, std::int64_t b) {
  // The builtin reports a sum that does not fit. That can happen upwards only with a positive `b`,
  // so its sign picks the limit.
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum))
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return sum;
}

std::int64_t subtract(std::int64_t a, std::int64_t b) {
  // The signs are reversed here: taking away a negative number overflows upwards.
  std::int64_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference))
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return difference;
}

// The C library formats years 1970 to 3000 only, and adding the zone's offset must not overflow.
std::int64_t nameable(std::int64_t at) {
  constexpr std::int64_t kYear3000Ms = 32'503'680'000'000;
  // A time outside the range is named after the nearest bound, so -5 is formatted as 0.
  return std::clamp<std::int64_t>(at, 0, kYear3000Ms);
}

}  // namespace

// Each ring outlasts its save, at two seconds a file: 24 s for 15, 70 s for 60 and 40 s for 30.
// The surplus covers the margins of `choose_segments` and the file being overwritten. The cases
// must match those of `ir_save_seconds`.
int ir_ring_files(std::int64_t seconds_setting) {
  if (seconds_setting == 15) return 12;
  if (seconds_setting == 60) return 35;
  return 20;
}

int ir_save_seconds(std::int64_t seconds_setting) {
  return seconds_setting == 15 || seconds_setting == 60 ? static_cast<int>(seconds_setting) : 30;
}

int ir_frames_per_second(std::int64_t fps_setting) { return fps_setting == 30 ? 30 : 60; }

// The picture is turned into nv12, the format that `recorder_arguments` feeds the encoder, so the
// test covers the same kind of input.
std::vector<std::string> h264_probe_arguments(std::string_view encoder) {
  return {"-hide_banner",
          "-loglevel",
          "error",
          "-f",
          "lavfi",
          "-i",
          "color=c=black:s=320x240:d=0.3",
          "-vf",
          "format=nv12",
          "-c:v",
          std::string(encoder),
          "-f",
          "null",
          "-"};
}

// Each encoder has its own option names for the same aim, a steady quality rather than a fixed bit
// rate, so a set works only with its encoder.
std::vector<std::string> encoder_own_arguments(std::string_view encoder) {
  if (encoder == "h264_nvenc") return {"-preset", "p2", "-tune", "ll", "-rc", "vbr", "-cq", "23", "-b:v", "0"};
  if (encoder == "h264_amf")
    return {"-usage", "lowlatency", "-quality", "speed", "-rc", "cqp", "-qp_i", "22", "-qp_p", "24"};
  if (encoder == "h264_qsv") return {"-preset", "veryfast", "-global_quality", "23"};
  return {"-preset", "ultrafast", "-tune", "zerolatency", "-crf", "23"};
}

OutputChoice choose_output(const std::vector<platform::Rect>& outputs, const platform::Rect& client) {
  // 64-bit sums keep a far-off window from overflowing. A window at x 2000, 800 wide, has its
  // centre at 2400; with outputs side by side from 0 and 1920, each 1920 wide, the second is
  // chosen.
  const std::int64_t centre_x = std::int64_t{client.x} + client.width / 2;
  const std::int64_t centre_y = std::int64_t{client.y} + client.height / 2;
  const auto holds = [&](const platform::Rect& output) {
    return output.x <= centre_x && centre_x < std::int64_t{output.x} + output.width && output.y <= centre_y &&
           centre_y < std::int64_t{output.y} + output.height;
  };
  for (std::size_t index = 0; index < outputs.size(); ++index) {
    if (holds(outputs[index])) return {static_cast<int>(index), outputs[index].x, outputs[index].y};
  }
  // Off every output: output 0, with the window's screen coordinates as its offsets.
  return {};
}

Result<platform::Rect> capture_area(const platform::Rect& client) {
  if (client.width < 200 || client.height < 150) return fail("game window too small");
  // nv12 stores colour at half size in both directions, so odd sizes do not fit: 1281 x 721
  // becomes 1280 x 720. The corner stays, and at most one column and one row are lost.
  return platform::Rect{client.x, client.y, client.width & ~1, client.height & ~1};
}

// The order matters to ffmpeg: options before "-i" describe the input, those after it the output,
// whose path comes last.
std::vector<std::string> recorder_arguments(const CapturePlan& plan) {
  const auto& area = plan.area;
  std::vector<std::string> arguments{"-hide_banner", "-loglevel", "error"};
  std::string filters;
  if (plan.source == "ddagrab") {
    // ddagrab counts its offsets from the output's corner, hence the subtraction: a window at x
    // 2000 on an output that begins at 1920 gets offset 80. The other branch passes desktop
    // coordinates as they are.
    arguments.insert(arguments.end(),
                     {"-f", "lavfi", "-i",
                      fmt::format("ddagrab=output_idx={}:framerate={}:draw_mouse=0:offset_x={}:offset_y={}:"
                                  "video_size={}x{}",
                                  plan.output, plan.fps, static_cast<std::int64_t>(area.x) - plan.origin_x,
                                  static_cast<std::int64_t>(area.y) - plan.origin_y, area.width, area.height)});
    // The frames arrive in the graphics card's memory.
    filters = "hwdownload,format=bgra,";
  } else {
    arguments.insert(arguments.end(), {"-f", std::string(plan.source), "-framerate", std::to_string(plan.fps),
                                       "-draw_mouse", "0", "-video_size", fmt::format("{}x{}", area.width, area.height),
                                       "-i", fmt::format("{}+{},{}", plan.display, area.x, area.y)});
  }
  // Shrinks pictures taller than 1080 and leaves others at their height: 2560 x 1440 becomes 1920
  // x 1080. The -2 keeps the proportions with an even width, and the quotes keep the comma inside
  // min() from ending the filter.
  filters += "scale=-2:'min(1080,ih)':flags=fast_bilinear,format=nv12";
  arguments.insert(arguments.end(), {"-vf", filters, "-c:v", plan.encoder});
  std::ranges::move(encoder_own_arguments(plan.encoder), std::back_inserter(arguments));
  // At 60 frames per second "-g" is 120 frames. The forced key frames go by time instead, so the
  // cuts stay two seconds apart even when frames arrive unevenly. After `ring_files` segments the
  // numbering starts again and the oldest file is overwritten.
  arguments.insert(arguments.end(),
                   {"-g", std::to_string(plan.fps * kSegmentSeconds), "-force_key_frames",
                    fmt::format("expr:gte(t,n_forced*{})", kSegmentSeconds), "-f", "segment", "-segment_time",
                    std::to_string(kSegmentSeconds), "-segment_wrap", std::to_string(plan.ring_files),
                    "-reset_timestamps", "1", "-segment_format", "mpegts", plan.segment_pattern.text()});
  return arguments;
}

std::int64_t request_time(const Json& request, std::int64_t now) {
  const auto& at = member(request, "at");
  // Above the signed range the parser keeps a number unsigned, and it does not fit.
  if (at.is_number_unsigned() && at.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()) return now;
  // Fractions and strings give `now`. Negative whole numbers pass, so later steps have to cope
  // with them.
  return at.is_number_integer() ? at.get<std::int64_t>() : now;
}

// With `at` 10000 and `now` 10100 the wait is 2500 ms. An old request gives 0, and one far in the
// future is held to the limit.
std::int64_t save_wait_ms(std::int64_t at, std::int64_t now) {
  return std::clamp<std::int64_t>(subtract(add(at, kSettleMs), now), 0, kLongestWaitMs);
}

std::vector<SegmentFile> choose_segments(std::vector<SegmentFile> segments, std::int64_t at, int seconds) {
  // With `at` 100000 and 30 seconds, files written after 69500 and up to 102400 are kept. The time
  // marks a segment's end, so the first one may begin about two seconds earlier; the joined video
  // is therefore usually too long and gets trimmed.
  const auto from = subtract(at, 1000 * std::int64_t{seconds} + kBeforeMs);
  const auto until = add(at, kAfterMs);
  std::erase_if(segments, [&](const SegmentFile& segment) {
    return segment.written_ms < 0 || segment.written_ms <= from || segment.written_ms > until;
  });
  std::ranges::stable_sort(segments, [](const SegmentFile& a, const SegmentFile& b) {
    // The tie-break makes the result independent of the order in which the folder was listed.
    if (a.written_ms != b.written_ms) return a.written_ms < b.written_ms;
    return a.path < b.path;
  });
  return segments;
}

// Nothing can be escaped inside the single quotes of a concat list, so a quote has to leave them:
// C:\it's\seg001.ts becomes 'C:/it'\''s/seg001.ts'.
std::string concat_list_line(const Path& segment) {
  std::string quoted;
  for (const char c : segment.text()) {
    if (c == '\\') {
      quoted += '/';
    } else if (c == '\'') {
      quoted += R"('\'')";
    } else {
      quoted += c;
    }
  }
  return fmt::format("file '{}'\n", quoted);
}

std::optional<std::string> trim_start(double duration, int seconds) {
  // Written as a negation so that a duration that is not a number gives nothing too. 33.27 s for
  // 30 gives "3.27"; 30.5 s is close enough to be left alone.
  if (!(duration > seconds + 0.6)) return std::nullopt;
  return fmt::format("{:.2f}", duration - seconds);
}

std::string instant_frame_name(std::int64_t at) {
  return format_local_time(nameable(at), "%Y-%m-%d_%H-%M-%S") + "_instant";
}

std::string ir_title_time(std::int64_t at) { return format_local_time(nameable(at), "%H:%M"); }

// The client mod's values are taken over whatever their type, and a missing key gets the fallback.
// `created` keeps the unclamped time, while the title's time is held to the range that can be
// formatted.
Json instant_frame_meta(const Json& request, std::int64_t at, std::int64_t seconds) {
  const auto copied = [&](std::string_view key, const Json& fallback) {
    return request.is_object() && request.contains(key) ? member(request, key) : fallback;
  };
  Json meta = Json::object();
  meta["title"] = fmt::format("Instant replay {}", ir_title_time(at));
  meta["created"] = at;
  meta["seconds"] = seconds;
  meta["source"] = "";
  meta["highlight"] = "";
  meta["players"] = copied("players", Json::array());
  meta["server"] = copied("server", "");
  meta["dimension"] = copied("dimension", "");
  meta["instant"] = true;
  return meta;
}

}  // namespace mirn
