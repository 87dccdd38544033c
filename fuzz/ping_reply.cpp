// A game server's answer to the server-list ping, served from a loopback socket.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "community/server_ping.h"
#include "fuzz_support.h"

using namespace mirn;

namespace {

// The zeroed address leaves the port at 0, so the system picks a free one, and getsockname reads
// it back for the caller in host byte order. A failed bind or listen traps.
int listening_socket(std::uint16_t& port) {
  const int server = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(server, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(server, 4) != 0) __builtin_trap();
  ::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return server;
}

// Takes the request, answers with the bytes and closes, as a hostile server might.
void answer_once(int server, std::string_view reply) {
  const int client = ::accept(server, nullptr, nullptr);
  if (client < 0) return;
  char request[512];
  std::ignore = ::recv(client, request, sizeof request, 0);
  // One send may take only part of the bytes, so the loop goes on from what was sent. MSG_NOSIGNAL
  // turns a closed peer into an error instead of a signal that ends the process.
  for (std::size_t sent = 0; sent < reply.size();) {
    const auto wrote = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) break;
    sent += static_cast<std::size_t>(wrote);
  }
  ::shutdown(client, SHUT_WR);
  // Reads until the peer closes: closing with unread bytes can reset the connection and lose the
  // end of the reply.
  while (::recv(client, request, sizeof request, 0) > 0) {
  }
  ::close(client);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::uint16_t port = 0;
  // Initialised after `port`, which it fills; one socket serves every input.
  static const int server = listening_socket(port);
  const auto reply = fuzz::bytes_of(data, size);
  std::thread serving(answer_once, server, reply);
  const auto status = ping_server(fmt::format("127.0.0.1:{}", port),
                                  [](const std::string&) { return std::optional<platform::ServiceTarget>(); });
  // The thread reads the input's bytes, so it must end before they go.
  serving.join();
  std::ignore = server_status_json(status);
  std::size_t position = 0;
  std::ignore = decode_varint([&]() -> std::optional<std::uint8_t> {
    if (position == reply.size()) return std::nullopt;
    return static_cast<std::uint8_t>(reply[position++]);
  });
  return 0;
}
