#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "platform/machine.h"
#include "platform/subprocess.h"

// The external video encoder: finding it, installing it, and the one way to run it. Any thread; a run blocks its
// caller until the encoder ends and honours the thread's cancel token.

namespace mirn {

/// The package that `installFfmpeg` asks the Windows package manager for.
inline constexpr std::string_view kFfmpegPackage = "Gyan.FFmpeg";

/// The folders of PATH where the encoder is looked for, in order: absolute entries only, quotes removed, and not
/// `own_folder` (the launcher's), compared piece by piece. Pure, so the Windows rules are tested everywhere.
std::vector<std::string> encoder_search_folders(const platform::EncoderTarget& target, std::string_view search_path,
                                                std::string_view own_folder);

/// A working encoder: the data folder's `tools`, the package manager's links, then PATH. The last find is kept and
/// only checked for existence on later calls. Nothing when none answers "-version" with 0.
std::optional<Path> find_ffmpeg();

/// The encoder with these arguments: no window, nothing on its input, every output discarded.
platform::Command encoder_command(const Path& ffmpeg, std::vector<std::string> arguments);

struct EncoderRun {
  std::string error_output;  ///< Valid UTF-8.
  std::uint32_t exit_code = 0;
};

/// Runs the encoder to its end with its error output captured. Fails only when it cannot be started.
Result<EncoderRun> run_encoder(const Path& ffmpeg, std::vector<std::string> arguments);

/// The last line of the error output, " | ", and the line before it.
std::string encoder_failure_lines(std::string_view error_output);

/// `find_ffmpeg` and `run_encoder`: the error output, or "FFMPEG_MISSING", the start failure, or
/// "ffmpeg failed: {}" with `encoder_failure_lines`.
Result<std::string> run_frame_ffmpeg(std::vector<std::string> arguments);

/// The length that the encoder prints after "Duration: ", in seconds.
std::optional<double> parse_duration(std::string_view error_output);
/// Nothing without an encoder or a readable length.
std::optional<double> probe_duration(const Path& video);

/// Seconds with exactly three decimals, as the encoder's time options take them.
std::string encoder_time(double seconds);

/// Opens a console window in which the package manager installs the encoder; does not wait for it.
Result<void> start_ffmpeg_install();

}  // namespace mirn
