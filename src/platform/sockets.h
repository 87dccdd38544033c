#pragma once

#include <cstdint>
#include <string>

// What the loopback servers need of the system's sockets beyond what their library does. Any thread.

namespace mirn::platform {

/// Before bind: this socket alone may listen on the address. Windows would otherwise let another program bind the
/// same port and take over its connections; Linux only lets the port be reused after a restart.
void make_exclusive_listener(std::intptr_t socket);

/// The system's message for the last socket call of this thread that failed, followed by " (os error N)".
std::string last_socket_error();

}  // namespace mirn::platform
