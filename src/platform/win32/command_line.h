#pragma once

#include <string>
#include <string_view>

#include "platform/subprocess.h"

namespace mirn::platform {

/// Quoted so that the usual C runtime splits it back into this one argument.
std::wstring quote_argument(std::wstring_view argument);

/// The program, the quoted arguments, then the unquoted ones as they stand.
std::wstring build_command_line(const Command& command);

}  // namespace mirn::platform
