#include "platform/sockets.h"

#include <sys/socket.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

namespace mirn::platform {

void make_exclusive_listener(std::intptr_t socket) {
  // SO_REUSEPORT would let a second launcher listen on the same port beside us; SO_REUSEADDR only skips TIME_WAIT.
  const int yes = 1;
  setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

std::string last_socket_error() {
  const int code = errno;
  return fmt::format("{} (os error {})", std::system_category().message(code), code);
}

}  // namespace mirn::platform
