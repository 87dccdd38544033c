#include "platform/sockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <array>
#include <system_error>

#include <fmt/format.h>

namespace mirn::platform {
namespace {

class Socket {
 public:
  Socket(int type, int protocol) : socket_(::socket(AF_INET, type, protocol)) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
  }
  SOCKET get() const { return socket_; }

 private:
  SOCKET socket_;
};

sockaddr_in ipv4(ULONG address, std::uint16_t port) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_port = htons(port);
  result.sin_addr.s_addr = htonl(address);
  return result;
}

}  // namespace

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

bool can_listen_on_port(std::uint16_t port) {
  const Socket socket(SOCK_STREAM, IPPROTO_TCP);
  if (socket.get() == INVALID_SOCKET) return false;
  make_exclusive_listener(static_cast<std::intptr_t>(socket.get()));
  const auto address = ipv4(INADDR_ANY, port);
  return bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
         listen(socket.get(), 1) == 0;
}

std::string lan_address() {
  const Socket socket(SOCK_DGRAM, IPPROTO_UDP);
  if (socket.get() == INVALID_SOCKET) return {};
  const auto resolver = ipv4(0x01010101, 80);
  if (connect(socket.get(), reinterpret_cast<const sockaddr*>(&resolver), sizeof(resolver)) != 0) return {};
  sockaddr_in local{};
  int length = sizeof(local);
  if (getsockname(socket.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0) return {};
  std::array<char, INET_ADDRSTRLEN> text{};
  if (!inet_ntop(AF_INET, &local.sin_addr, text.data(), text.size())) return {};
  return text.data();
}

}  // namespace mirn::platform
