#include "platform/sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

#include "platform/linux/os_error.h"

namespace mirn::platform {
namespace {

class Socket {
 public:
  explicit Socket(int type) : fd_(::socket(AF_INET, type | SOCK_CLOEXEC, 0)) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

sockaddr_in ipv4(std::uint32_t address, std::uint16_t port) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_port = htons(port);
  result.sin_addr.s_addr = htonl(address);
  return result;
}

}  // namespace

void make_exclusive_listener(std::intptr_t socket) {
  // SO_REUSEPORT would let a second launcher listen on the same port beside us; SO_REUSEADDR only skips TIME_WAIT.
  const int yes = 1;
  setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

std::string last_socket_error() { return os_error().text; }

bool can_listen_on_port(std::uint16_t port) {
  const Socket socket(SOCK_STREAM);
  if (socket.fd() < 0) return false;
  make_exclusive_listener(socket.fd());
  const auto address = ipv4(INADDR_ANY, port);
  return ::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
         ::listen(socket.fd(), 1) == 0;
}

std::string lan_address() {
  const Socket socket(SOCK_DGRAM);
  if (socket.fd() < 0) return {};
  const auto resolver = ipv4(0x01010101, 80);
  if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&resolver), sizeof(resolver)) != 0) return {};
  sockaddr_in local{};
  socklen_t length = sizeof(local);
  if (::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&local), &length) != 0) return {};
  std::array<char, INET_ADDRSTRLEN> text{};
  if (!::inet_ntop(AF_INET, &local.sin_addr, text.data(), text.size())) return {};
  return text.data();
}

}  // namespace mirn::platform
