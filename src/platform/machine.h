#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace mirn::platform {

/// What the game needs to know of its machine. Pure code takes it as a parameter, so both are tested everywhere.
struct GameTarget {
  std::string_view os_name;             ///< As in the rules of a version file.
  std::string_view runtime_key;         ///< As in the Java runtime list.
  std::string_view java_executable;     ///< Starts the game, without a console.
  std::string_view console_java;        ///< Starts installers and servers.
  std::string_view natives_classifier;  ///< Of the libraries that hold native code.
  std::string_view natives_extension;
  char class_path_separator;
};

inline constexpr GameTarget kWindowsTarget{"windows",         "windows-x64", "javaw.exe", "java.exe",
                                           "natives-windows", ".dll",        ';'};
inline constexpr GameTarget kLinuxTarget{"linux", "linux", "java", "java", "natives-linux", ".so", ':'};

const GameTarget& game_target();

/// What the external video encoder needs to know of its machine, passed to pure code like `GameTarget`.
struct EncoderTarget {
  std::string_view ffmpeg_executable;
  char search_path_separator;      ///< Between the entries of PATH.
  bool windows_paths;              ///< Drive letters, both slashes, and names that ignore letter case.
  std::string_view screen_source;  ///< The encoder's input device that captures a part of the screen.
};

inline constexpr EncoderTarget kWindowsEncoder{"ffmpeg.exe", ';', true, "ddagrab"};
inline constexpr EncoderTarget kLinuxEncoder{"ffmpeg", ':', false, "x11grab"};

const EncoderTarget& encoder_target();

struct MemoryStatus {
  std::uint64_t total_bytes = 0;
  std::uint64_t available_bytes = 0;
};

/// Physical memory; zeros when the system does not say.
MemoryStatus memory_status();
unsigned processor_count();
std::chrono::milliseconds time_since_boot();

/// How far the local time is ahead of UTC at that moment.
std::chrono::seconds local_time_offset(std::int64_t unix_ms);

/// Lets this process yield the processor while nobody looks at it. Children do not inherit this.
void set_power_saving(bool on);

}  // namespace mirn::platform
