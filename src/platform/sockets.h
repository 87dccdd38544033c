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

/// Whether a TCP socket could listen on every address at `port` now. The socket is closed again at once.
bool can_listen_on_port(std::uint16_t port);

/// The IPv4 address, dotted, from which this machine would reach the internet; empty when it cannot tell. Sends
/// nothing: "connecting" a datagram socket only makes the system pick the outgoing interface.
std::string lan_address();

}  // namespace mirn::platform
