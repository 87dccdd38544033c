/*
 * Gives the program TCP connections, named pipe channels, SRV lookups and two checks on the local
 * network. Sockets are non-blocking and pipes overlapped, so an operation is tried or started and
 * then waited for in short slices until its limit runs out. connect_tcp resolves a host and has
 * its addresses tried by connect_to; the resulting TcpConnection owns the socket. Handles are kept
 * as integers, with -1 for none.
 */
#include "platform/sockets.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windns.h>
// clang-format on

#include <algorithm>
#include <array>
#include <memory>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "platform/connect_in_turn.h"
#include "platform/handle.h"
#include "platform/win32/os_error.h"
#include "platform/win32/wide.h"

namespace mirn::platform {
namespace {

// Owns an IPv4 socket for the length of one check. Creation can fail, so users compare get() with
// INVALID_SOCKET first.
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

// Takes address and port in the machine's byte order and stores them in network order: port 80
// becomes the bytes 0x00 0x50.
sockaddr_in ipv4(ULONG address, std::uint16_t port) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_port = htons(port);
  result.sin_addr.s_addr = htonl(address);
  return result;
}

// Short slices, so that a wait notices the one clock moving on as well as real time passing.
constexpr auto kSlice = 50ms;

Failure socket_failure(int code = WSAGetLastError()) {
  return Failure(
      Error{fmt::format("{} (os error {})", std::system_category().message(code), code), Cause::kOther, code});
}

// Success means only that something happened, which may be an error or a hang-up; the caller's
// next socket call tells which. A limit of 120 ms is polled in slices of about 50, 50 and 20 ms,
// and a limit of zero fails without polling.
Result<void> wait_ready(SOCKET socket, short events, Milliseconds limit) {
  const auto start = steady_now();
  for (;;) {
    const auto left = limit - elapsed_since(start);
    if (left <= 0ms) return fail("timed out");
    WSAPOLLFD entry{socket, events, 0};
    const auto count = WSAPoll(&entry, 1, static_cast<INT>(std::min(left, Milliseconds(kSlice)).count()));
    if (count == SOCKET_ERROR) return socket_failure();
    // A refused connection shows as an error event rather than as writable.
    if (count > 0) return {};
  }
}

/// One overlapped read or write that gives up after `limit`. A closed pipe reads as the end of the stream.
Result<std::size_t> pipe_transfer(HANDLE pipe, bool write, char* data, std::size_t size, Milliseconds limit) {
  // A manual-reset event stays signalled once the transfer ends, so both the loop and
  // GetOverlappedResult can see it.
  const Handle event(reinterpret_cast<std::intptr_t>(CreateEventW(nullptr, TRUE, FALSE, nullptr)));
  if (!event) return os_failure();
  OVERLAPPED overlapped{};
  overlapped.hEvent = reinterpret_cast<HANDLE>(event.value());
  // At most 1 MiB per call, which also keeps the size within a DWORD. Callers must expect a short
  // count.
  const auto count = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 20));
  const BOOL started =
      write ? WriteFile(pipe, data, count, nullptr, &overlapped) : ReadFile(pipe, data, count, nullptr, &overlapped);
  if (!started && GetLastError() != ERROR_IO_PENDING) {
    if (!write && GetLastError() == ERROR_BROKEN_PIPE) return 0;
    return os_failure();
  }
  const auto start = steady_now();
  bool timed_out = false;
  // The event is checked before the clock, so a transfer that has already finished counts even if
  // the limit is used up.
  while (WaitForSingleObject(overlapped.hEvent, 0) != WAIT_OBJECT_0) {
    const auto left = limit - elapsed_since(start);
    if (left <= 0ms) {
      CancelIoEx(pipe, &overlapped);
      timed_out = true;
      break;
    }
    WaitForSingleObject(overlapped.hEvent, static_cast<DWORD>(std::min(left, Milliseconds(kSlice)).count()));
  }
  // After a cancel the transfer may still have completed in the same moment; its bytes are part of the stream.
  DWORD done = 0;
  // TRUE waits until the transfer has really ended, even after a cancel. Until then the system may
  // still write to the buffer and to the OVERLAPPED on this stack frame, so returning earlier
  // would corrupt memory.
  if (!GetOverlappedResult(pipe, &overlapped, &done, TRUE)) {
    const auto error = GetLastError();
    if (timed_out && error == ERROR_OPERATION_ABORTED) return fail("timed out");
    if (!write && error == ERROR_BROKEN_PIPE) return 0;
    return os_failure(error);
  }
  return static_cast<std::size_t>(done);
}

Result<TcpConnection> connect_to(const ADDRINFOW& address, Milliseconds limit) {
  const auto socket = WSASocketW(address.ai_family, address.ai_socktype, address.ai_protocol, nullptr, 0,
                                 WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) return socket_failure();
  // Takes ownership at once, so every later return on failure closes the socket.
  TcpConnection connection(static_cast<std::intptr_t>(socket));
  u_long non_blocking = 1;
  if (ioctlsocket(socket, FIONBIO, &non_blocking) != 0) return socket_failure();
  if (::connect(socket, address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0) {
    // A non-blocking connect normally reports WSAEWOULDBLOCK, which means that it is under way.
    if (WSAGetLastError() != WSAEWOULDBLOCK) return socket_failure();
    TRY(wait_ready(socket, POLLWRNORM, limit));
    int error = 0;
    int size = sizeof(error);
    // The wait ends for a refused connection as well as for a made one. This option holds the
    // outcome, with 0 for connected.
    getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
    if (error != 0) return socket_failure(error);
  }
  return connection;
}

void start_winsock() {
  // A static local runs its initialiser once, even if several threads arrive together, so later
  // calls cost next to nothing.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  std::ignore = started;
}

}  // namespace

void make_exclusive_listener(std::intptr_t socket) {
  // Without it, any program may bind the same port with SO_REUSEADDR and receive our page's connections.
  BOOL yes = TRUE;
  // The option has to be set before bind to have an effect.
  setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
             sizeof(yes));
}

std::string last_socket_error() {
  // The code is read before anything else, since another system call could overwrite it. For the
  // same reason this function must be called straight after the failure.
  const int code = WSAGetLastError();
  return fmt::format("{} (os error {})", std::system_category().message(code), code);
}

// The socket closes on return, so the port is free again and the answer holds only for that
// moment. Any failure to bind counts as no.
bool can_listen_on_port(std::uint16_t port) {
  const Socket socket(SOCK_STREAM, IPPROTO_TCP);
  if (socket.get() == INVALID_SOCKET) return false;
  make_exclusive_listener(static_cast<std::intptr_t>(socket.get()));
  // Binding alone tells whether the port is taken; listening on every address would ask the firewall about us.
  const auto address = ipv4(INADDR_ANY, port);
  return bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

std::string lan_address() {
  const Socket socket(SOCK_DGRAM, IPPROTO_UDP);
  if (socket.get() == INVALID_SOCKET) return {};
  const auto resolver = ipv4(0x01010101, 80);
  // Connecting a UDP socket sends nothing. It only makes the system choose a route, and with it
  // the local address that getsockname then reads. Without a route the result is empty.
  if (connect(socket.get(), reinterpret_cast<const sockaddr*>(&resolver), sizeof(resolver)) != 0) return {};
  sockaddr_in local{};
  int length = sizeof(local);
  if (getsockname(socket.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0) return {};
  std::array<char, INET_ADDRSTRLEN> text{};
  if (!inet_ntop(AF_INET, &local.sin_addr, text.data(), text.size())) return {};
  return text.data();
}

TcpConnection::TcpConnection(TcpConnection&& other) noexcept : socket_(std::exchange(other.socket_, -1)) {}

// Swapping hands the old socket to the other object, which closes it when it is destroyed, not at
// the moment of assignment.
TcpConnection& TcpConnection::operator=(TcpConnection&& other) noexcept {
  std::swap(socket_, other.socket_);
  return *this;
}

TcpConnection::~TcpConnection() {
  if (socket_ != -1) closesocket(static_cast<SOCKET>(socket_));
}

// The limit starts afresh for each part, so it bounds a wait without progress, not the whole call.
// After a failure some of the bytes may already have been sent.
Result<void> TcpConnection::send_all(std::string_view bytes, Milliseconds limit) {
  const auto socket = static_cast<SOCKET>(socket_);
  while (!bytes.empty()) {
    TRY(wait_ready(socket, POLLWRNORM, limit));
    const auto sent = ::send(socket, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)), 0);
    // A socket reported as ready can still refuse the bytes; nothing was sent then, so the wait is
    // repeated.
    if (sent == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) continue;
    if (sent == SOCKET_ERROR) return socket_failure();
    if (sent == 0) return fail("connection closed");
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return {};
}

// Makes one read, which may fill only part of the buffer. A result of 0 means that the other side
// has closed the connection, so the buffer must not be empty, or the two could not be told apart.
Result<std::size_t> TcpConnection::receive(std::span<char> buffer, Milliseconds limit) {
  const auto socket = static_cast<SOCKET>(socket_);
  for (;;) {
    TRY(wait_ready(socket, POLLRDNORM, limit));
    const auto got = ::recv(socket, buffer.data(), static_cast<int>(std::min<std::size_t>(buffer.size(), 1 << 20)), 0);
    if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) continue;
    if (got == SOCKET_ERROR) return socket_failure();
    return static_cast<std::size_t>(got);
  }
}

Result<TcpConnection> connect_tcp(const std::string& host, std::uint16_t port, Milliseconds limit) {
  start_winsock();
  ADDRINFOW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  ADDRINFOW* found = nullptr;
  const auto service = std::to_wstring(port);
  if (GetAddrInfoW(to_wide(host).c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
    return fail("host not found");
  }
  // Frees the list on return. The addresses below point into it, so it has to live until the
  // connecting is over.
  const std::unique_ptr<ADDRINFOW, decltype(&FreeAddrInfoW)> owned(found, FreeAddrInfoW);
  std::vector<const ADDRINFOW*> addresses;
  for (const auto* address = found; address != nullptr; address = address->ai_next) addresses.push_back(address);
  return connect_in_turn(addresses.size(), limit,
                         [&](std::size_t index, Milliseconds share) { return connect_to(*addresses[index], share); });
}

LocalChannel::LocalChannel(LocalChannel&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

LocalChannel& LocalChannel::operator=(LocalChannel&& other) noexcept {
  std::swap(handle_, other.handle_);
  return *this;
}

LocalChannel::~LocalChannel() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// As with send_all, the limit applies to each transfer, and a failure may leave part of the bytes
// written.
Result<void> LocalChannel::write_all(std::string_view bytes, Milliseconds limit) {
  while (!bytes.empty()) {
    auto* data = const_cast<char*>(bytes.data());  // WriteFile only reads it
    const auto written = TRY(pipe_transfer(reinterpret_cast<HANDLE>(handle_), true, data, bytes.size(), limit));
    if (written == 0) return fail("connection closed");
    bytes.remove_prefix(written);
  }
  return {};
}

Result<std::size_t> LocalChannel::read_some(std::span<char> buffer, Milliseconds limit) {
  return pipe_transfer(reinterpret_cast<HANDLE>(handle_), false, buffer.data(), buffer.size(), limit);
}

Result<LocalChannel> open_local_channel(std::string_view name) {
  const auto path = to_wide(fmt::format(R"(\\.\pipe\{})", name));
  // The pipe must be opened for overlapped use, since pipe_transfer relies on it for its time
  // limits. A pipe that is missing or busy fails at once, without a wait.
  const auto pipe =
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return os_failure();
  return LocalChannel(reinterpret_cast<std::intptr_t>(pipe));
}

std::optional<ServiceTarget> lookup_srv(const std::string& name) {
  PDNS_RECORD records = nullptr;
  const auto status = DnsQuery_W(to_wide(name).c_str(), DNS_TYPE_SRV, DNS_QUERY_STANDARD, nullptr, &records, nullptr);
  std::optional<ServiceTarget> found;
  for (auto* record = status == 0 ? records : nullptr; record != nullptr; record = record->pNext) {
    // An answer can carry records of other types besides SRV; the first SRV record with a target
    // is taken.
    if (record->wType != DNS_TYPE_SRV || record->Data.SRV.pNameTarget == nullptr) continue;
    // Names in DNS may end in a dot, which is removed: "play." becomes "play".
    found = ServiceTarget{from_wide(record->Data.SRV.pNameTarget), record->Data.SRV.wPort};
    while (found->host.ends_with('.')) found->host.pop_back();
    break;
  }
  // Freed only now, after the host name has been copied out of the record.
  if (records != nullptr) DnsRecordListFree(records, DnsFreeRecordList);
  return found;
}

}  // namespace mirn::platform
