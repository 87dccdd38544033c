/*
 * Opens TCP and Unix-domain stream connections whose transfers give up after a time limit, and
 * answers a few questions about ports, the local address and DNS. Both connection types own a
 * non-blocking descriptor and pass their transfers to the same two helpers, which wait in poll
 * before each attempt. A TCP connect resolves the host first, then lets connect_in_turn try the
 * addresses found, each with a share of the limit. The port check, address query and SRV lookup
 * keep nothing open after they return.
 */
#include "platform/sockets.h"

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <resolv.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "platform/connect_in_turn.h"
#include "platform/environment.h"
#include "platform/linux/os_error.h"

namespace mirn::platform {
namespace {

// Owns a blocking IPv4 descriptor for one short query. Copying is barred because two owners would
// close the same number; a failed creation leaves -1, which callers test through fd().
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

// Takes address and port in host byte order and swaps both here, so callers must not apply htons
// or htonl themselves.
sockaddr_in ipv4(std::uint32_t address, std::uint16_t port) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_port = htons(port);
  result.sin_addr.s_addr = htonl(address);
  return result;
}

// Short slices, so that a wait notices the one clock moving on as well as real time passing.
constexpr auto kSlice = 50ms;

/// Waits until the socket is ready for `events`; "timed out" after `limit`.
Result<void> wait_ready(int socket, short events, Milliseconds limit) {
  const auto start = steady_now();
  for (;;) {
    const auto left = limit - elapsed_since(start);
    // The limit is checked before polling, so a limit of zero times out even on a socket that is
    // ready.
    if (left <= 0ms) return fail("timed out");
    pollfd entry{socket, events, 0};
    // With 120 ms left the waits are 50, 50 and 20 ms. A slice that runs out or is interrupted by
    // a signal just goes round again.
    const auto count = poll(&entry, 1, static_cast<int>(std::min(left, Milliseconds(kSlice)).count()));
    if (count < 0 && errno != EINTR) return os_failure();
    // poll also counts an error or hang-up as an event, so success here means only that the next
    // call will not block; that call then reports what happened.
    if (count > 0) return {};
  }
}

// The limit starts afresh at each wait, so it bounds one stall and not the whole transfer. After
// an error part of the bytes may already have gone out.
Result<void> send_on(int socket, std::string_view bytes, Milliseconds limit) {
  while (!bytes.empty()) {
    TRY(wait_ready(socket, POLLOUT, limit));
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error; without it SIGPIPE would by
    // default end the process.
    const auto sent = retry_interrupted([&] { return ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL); });
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (sent < 0) return os_failure();
    if (sent == 0) return fail("connection closed");
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return {};
}

// Returns after the first bytes that arrive, which may be fewer than the buffer holds. Zero means
// that the peer has closed its side.
Result<std::size_t> receive_on(int socket, std::span<char> buffer, Milliseconds limit) {
  for (;;) {
    TRY(wait_ready(socket, POLLIN, limit));
    const auto got = retry_interrupted([&] { return ::recv(socket, buffer.data(), buffer.size(), 0); });
    // Readiness is only a hint, and the data may be gone by the time of the call, so this waits
    // again instead of failing.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (got < 0) return os_failure();
    return static_cast<std::size_t>(got);
  }
}

Result<TcpConnection> connect_to(const addrinfo& address, Milliseconds limit) {
  const int socket = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket < 0) return os_failure();
  // The connection owns the descriptor from here on, so each failing return below closes it.
  TcpConnection connection(socket);
  if (::connect(socket, address.ai_addr, address.ai_addrlen) != 0) {
    if (errno != EINPROGRESS) return os_failure();
    TRY(wait_ready(socket, POLLOUT, limit));
    int error = 0;
    socklen_t size = sizeof(error);
    // Becoming writable only says that the attempt is over; SO_ERROR tells whether it succeeded,
    // with 0 for a connection that stands.
    getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size);
    if (error != 0) return os_failure(error);
  }
  return connection;
}

/// Where programs of this user put their sockets.
std::string runtime_folder() {
  // The first variable that is set and not empty wins, so the order matters: the user's own
  // runtime folder comes before the temporary ones.
  for (const auto* name : {"XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP"}) {
    if (auto folder = environment_variable(name); folder && !folder->empty()) return *folder;
  }
  return "/tmp";
}

}  // namespace

// Must run before bind, which is when the system looks at the option.
void make_exclusive_listener(std::intptr_t socket) {
  // SO_REUSEPORT would let a second launcher listen on the same port beside us; SO_REUSEADDR only skips TIME_WAIT.
  const int yes = 1;
  setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

// Reads errno, so call it before anything else can overwrite the failed call's code.
std::string last_socket_error() { return os_error().text; }

bool can_listen_on_port(std::uint16_t port) {
  const Socket socket(SOCK_STREAM);
  if (socket.fd() < 0) return false;
  make_exclusive_listener(socket.fd());
  // Binding alone tells whether the port is taken, as on Windows, where listening would ask the firewall about us.
  const auto address = ipv4(INADDR_ANY, port);
  // False for any failed bind, not just a port in use. The destructor frees the port again, so the
  // answer holds only for this moment.
  return ::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

std::string lan_address() {
  const Socket socket(SOCK_DGRAM);
  if (socket.fd() < 0) return {};
  const auto resolver = ipv4(0x01010101, 80);
  // Connecting a datagram socket sends no packet; it makes the system choose a route and with it
  // the local address that getsockname then reads.
  if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&resolver), sizeof(resolver)) != 0) return {};
  sockaddr_in local{};
  socklen_t length = sizeof(local);
  if (::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&local), &length) != 0) return {};
  std::array<char, INET_ADDRSTRLEN> text{};
  if (!::inet_ntop(AF_INET, &local.sin_addr, text.data(), text.size())) return {};
  return text.data();
}

TcpConnection::TcpConnection(TcpConnection&& other) noexcept : socket_(std::exchange(other.socket_, -1)) {}

// The swap hands the old descriptor to the other object, whose destructor closes it.
TcpConnection& TcpConnection::operator=(TcpConnection&& other) noexcept {
  std::swap(socket_, other.socket_);
  return *this;
}

TcpConnection::~TcpConnection() {
  if (socket_ >= 0) ::close(static_cast<int>(socket_));
}

Result<void> TcpConnection::send_all(std::string_view bytes, Milliseconds limit) {
  return send_on(static_cast<int>(socket_), bytes, limit);
}

Result<std::size_t> TcpConnection::receive(std::span<char> buffer, Milliseconds limit) {
  return receive_on(static_cast<int>(socket_), buffer, limit);
}

LocalChannel::LocalChannel(LocalChannel&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

LocalChannel& LocalChannel::operator=(LocalChannel&& other) noexcept {
  std::swap(handle_, other.handle_);
  return *this;
}

LocalChannel::~LocalChannel() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

Result<void> LocalChannel::write_all(std::string_view bytes, Milliseconds limit) {
  return send_on(static_cast<int>(handle_), bytes, limit);
}

Result<std::size_t> LocalChannel::read_some(std::span<char> buffer, Milliseconds limit) {
  return receive_on(static_cast<int>(handle_), buffer, limit);
}

Result<LocalChannel> open_local_channel(std::string_view name) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const auto path = fmt::format("{}/{}", runtime_folder(), name);
  // The path needs room for its closing zero, which the zeroed structure supplies: in a field of
  // 108 bytes, 107 fit and 108 are refused.
  if (path.size() >= sizeof(address.sun_path)) return fail("socket path too long");
  std::ranges::copy(path, address.sun_path);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket < 0) return os_failure();
  LocalChannel channel(socket);
  // A local connect is done or refused at once, even without blocking.
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return os_failure();
  return channel;
}

Result<TcpConnection> connect_tcp(const std::string& host, std::uint16_t port, Milliseconds limit) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const auto service = std::to_string(port);
  if (const auto code = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); code != 0 || found == nullptr) {
    return fail("host not found");
  }
  // The collected pointers lead into this list, so it must outlive the connection attempts.
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owned(found, freeaddrinfo);
  std::vector<const addrinfo*> addresses;
  for (const auto* address = found; address != nullptr; address = address->ai_next) addresses.push_back(address);
  return connect_in_turn(addresses.size(), limit,
                         [&](std::size_t index, Milliseconds share) { return connect_to(*addresses[index], share); });
}

std::optional<ServiceTarget> lookup_srv(const std::string& name) {
  // The resolver's own state, so that threads that look up at once do not share one.
  struct Resolver {
    struct __res_state state {};
    bool ready = res_ninit(&state) == 0;
    ~Resolver() {
      if (ready) res_nclose(&state);
    }
  } resolver;
  if (!resolver.ready) return std::nullopt;
  std::vector<unsigned char> answer(NS_MAXMSG);
  const auto length = res_nquery(&resolver.state, name.c_str(), ns_c_in, ns_t_srv, answer.data(), answer.size());
  if (length < 0) return std::nullopt;
  ns_msg message{};
  if (ns_initparse(answer.data(), length, &message) != 0) return std::nullopt;
  // The first usable record in the answer's order is returned; priority and weight are not
  // compared.
  for (int index = 0; index < ns_msg_count(message, ns_s_an); ++index) {
    ns_rr record{};
    if (ns_parserr(&message, ns_s_an, index, &record) != 0 || ns_rr_type(record) != ns_t_srv) continue;
    // Priority, weight and port, two bytes each, then the target's name.
    const unsigned char* data = ns_rr_rdata(record);
    // Six fixed bytes and at least one byte of name.
    if (ns_rr_rdlen(record) < 7) continue;
    std::array<char, NS_MAXDNAME> target{};
    // The name may be compressed with pointers to earlier parts of the message, so expanding it
    // needs the message's bounds as well.
    if (dn_expand(ns_msg_base(message), ns_msg_end(message), data + 6, target.data(), target.size()) < 0) continue;
    // The port is big-endian: bytes 0x1F and 0x90 give 31 * 256 + 144 = 8080.
    ServiceTarget found{target.data(), static_cast<std::uint16_t>((data[4] << 8) | data[5])};
    while (found.host.ends_with('.')) found.host.pop_back();
    return found;
  }
  return std::nullopt;
}

}  // namespace mirn::platform
