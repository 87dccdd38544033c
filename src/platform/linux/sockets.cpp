#include "platform/sockets.h"

#include <sys/socket.h>

#include "platform/linux/os_error.h"

namespace mirn::platform {

void make_exclusive_listener(std::intptr_t socket) {
  // SO_REUSEPORT would let a second launcher listen on the same port beside us; SO_REUSEADDR only skips TIME_WAIT.
  const int yes = 1;
  setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

std::string last_socket_error() { return os_error().text; }

}  // namespace mirn::platform
