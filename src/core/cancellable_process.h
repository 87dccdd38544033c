#pragma once

#include <cstdint>
#include <string>

#include "platform/subprocess.h"

namespace mirn {

struct ProcessOutput {
  std::string stdout_bytes;
  std::string stderr_bytes;
  std::uint32_t exit_code = 0;
};

/// Runs the program to its end and gives what it wrote; its two output streams are always piped. Once this thread's
/// cancel token is set, the program's whole process tree is ended within about 50 ms and the result is "cancelled",
/// also when the program had ended by itself. A non-zero exit code is no error. Blocks the calling thread.
Result<ProcessOutput> run_cancellable(platform::Command command);

}  // namespace mirn
