#pragma once

#include <cstdint>
#include <span>

#include "base/result.h"

namespace mirn {

/// The ports tried first, in order, so that the page's local storage usually finds the same origin again.
inline constexpr std::uint16_t kUiServerPorts[] = {47629, 47631, 47637, 47641, 47653};

/// Serves the front end on 127.0.0.1 for the rest of the process, at the first preferred port that is free, else at
/// one that the system picks. Returns the port. Fails only when it cannot listen at all; the caller cannot go on
/// then. Once per process, before the window that shows it opens. Every server checks its own port.
Result<std::uint16_t> start_ui_server(std::span<const std::uint16_t> preferred = kUiServerPorts);

}  // namespace mirn
