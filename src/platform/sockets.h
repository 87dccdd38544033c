#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/clock.h"

// The system's sockets: what the loopback servers need beyond their library, and plain TCP connections to servers
// of the network. Any thread.

namespace mirn::platform {

/// Before bind: this socket alone may listen on the address. Windows would otherwise let another program bind the
/// same port and take over its connections; Linux only lets the port be reused after a restart.
void make_exclusive_listener(std::intptr_t socket);

/// The system's message for the last socket call of this thread that failed, followed by " (os error N)".
std::string last_socket_error();

/// Whether a TCP socket could be bound to every address at `port` now. It is closed again at once, and never
/// listens, so the firewall has nothing to ask.
bool can_listen_on_port(std::uint16_t port);

/// The IPv4 address, dotted, from which this machine would reach the internet; empty when it cannot tell. Sends
/// nothing: "connecting" a datagram socket only makes the system pick the outgoing interface.
std::string lan_address();

/// One TCP connection; closes its socket when it goes. Each call waits at most its limit, measured on the one clock,
/// so a peer that never answers costs no more than that.
class TcpConnection {
 public:
  TcpConnection() = default;
  explicit TcpConnection(std::intptr_t socket) : socket_(socket) {}
  TcpConnection(TcpConnection&& other) noexcept;
  TcpConnection& operator=(TcpConnection&& other) noexcept;
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;
  ~TcpConnection();

  /// Every byte, or a failure ("timed out" when the peer takes none for `limit`).
  Result<void> send_all(std::string_view bytes, Milliseconds limit);
  /// Some bytes into `buffer`; 0 at the end of the stream. "timed out" when none arrive within `limit`.
  Result<std::size_t> receive(std::span<char> buffer, Milliseconds limit);

 private:
  std::intptr_t socket_ = -1;
};

/// The first address of those that the system resolver gives for `host` that connects, all within `limit`.
Result<TcpConnection> connect_tcp(const std::string& host, std::uint16_t port, Milliseconds limit);

/// A stream to another program on this machine through its local endpoint: the named pipe "\\.\pipe\{name}" on
/// Windows, the Unix socket "{name}" in the user's runtime folder on Linux. Waits are bounded like a TCP connection's.
class LocalChannel {
 public:
  LocalChannel() = default;
  explicit LocalChannel(std::intptr_t handle) : handle_(handle) {}
  LocalChannel(LocalChannel&& other) noexcept;
  LocalChannel& operator=(LocalChannel&& other) noexcept;
  LocalChannel(const LocalChannel&) = delete;
  LocalChannel& operator=(const LocalChannel&) = delete;
  ~LocalChannel();

  Result<void> write_all(std::string_view bytes, Milliseconds limit);
  /// Some bytes into `buffer`; 0 at the end of the stream.
  Result<std::size_t> read_some(std::span<char> buffer, Milliseconds limit);

 private:
  std::intptr_t handle_ = -1;
};

/// Fails when nobody listens at `name`.
Result<LocalChannel> open_local_channel(std::string_view name);

struct ServiceTarget {
  std::string host;  ///< Without trailing dots.
  std::uint16_t port = 0;
};

/// The first SRV record of `name` through the system's DNS client, or none when there is no answer.
std::optional<ServiceTarget> lookup_srv(const std::string& name);

}  // namespace mirn::platform
