#include "platform/sockets.h"

#include <winsock2.h>

#include <system_error>

#include <fmt/format.h>

namespace mirn::platform {

void make_exclusive_listener(std::intptr_t socket) {
  // Without it, any program may bind the same port with SO_REUSEADDR and receive our page's connections.
  BOOL yes = TRUE;
  setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
             sizeof(yes));
}

std::string last_socket_error() {
  const int code = WSAGetLastError();
  return fmt::format("{} (os error {})", std::system_category().message(code), code);
}

}  // namespace mirn::platform
