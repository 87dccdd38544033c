#pragma once

#include <string>

namespace mirn::platform {

/// The calling thread's stack, innermost frame first, one frame a line, as module and offset (and symbol where the
/// system knows it). Takes no lock of ours, so a thread that hit a fault may call it.
std::string describe_call_stack();

}  // namespace mirn::platform
