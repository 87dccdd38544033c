#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"

// This process and what it was started with.

namespace mirn::platform {

using ProcessId = std::uint32_t;

/// The first call of `main`: sets up what the system needs once per process (sockets, signals, the application id).
void prepare_process(std::string_view application_id);

/// Element 0 is the program.
const std::vector<std::string>& command_line();

Result<Path> executable_path();
ProcessId current_process_id();

/// Nothing when unset, which differs from empty.
std::optional<std::string> environment_variable(std::string_view name);

/// Only before other threads exist. Nothing unsets the variable.
void set_environment_variable(std::string_view name, std::optional<std::string_view> value);

/// Ends the process without running destructors of statics, which detached threads may still be using.
[[noreturn]] void exit_process(int code);

}  // namespace mirn::platform
