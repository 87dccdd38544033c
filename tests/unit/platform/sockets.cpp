#include "platform/sockets.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
// After the socket headers, which must come first.
#include <windows.h>
#else
#include <arpa/inet.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#endif

#include <array>
#include <cstring>
#include <thread>

#include "platform/connect_in_turn.h"
#include "platform/crypto.h"
#include "support/support.h"

namespace mirn {
namespace {

void start_sockets() {
#ifdef _WIN32
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  std::ignore = started;
#endif
}

sockaddr_storage ipv4_loopback() {
  sockaddr_storage storage{};
  auto* address = reinterpret_cast<sockaddr_in*>(&storage);
  address->sin_family = AF_INET;
  address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return storage;
}

/// A TCP socket at `address` with the port `port`, or one that the system picks for 0. A listening one accepts nobody,
/// which a connect needs not; one that is bound alone refuses every connection.
class TestSocket {
 public:
  explicit TestSocket(sockaddr_storage address = ipv4_loopback(), bool listening = true, std::uint16_t port = 0) {
    start_sockets();
    const bool v6 = address.ss_family == AF_INET6;
    const auto size = static_cast<socklen_t>(v6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in));
    auto& port_field =
        v6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port : reinterpret_cast<sockaddr_in*>(&address)->sin_port;
    port_field = htons(port);
    socket_ = ::socket(address.ss_family, SOCK_STREAM, IPPROTO_TCP);
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if (::bind(socket_, raw, size) != 0 || (listening && ::listen(socket_, 4) != 0))
      throw std::runtime_error("no test socket");
    socklen_t got = size;
    getsockname(socket_, raw, &got);
    port_ = ntohs(port_field);
  }
  TestSocket(const TestSocket&) = delete;
  TestSocket& operator=(const TestSocket&) = delete;
  ~TestSocket() {
#ifdef _WIN32
    closesocket(socket_);
#else
    ::close(socket_);
#endif
  }
  std::uint16_t port() const { return port_; }

 private:
#ifdef _WIN32
  SOCKET socket_;
#else
  int socket_;
#endif
  std::uint16_t port_ = 0;
};

TEST(PortTest, IsTakenWhileAnyoneListensOnOneOfItsAddresses) {
  std::uint16_t port = 0;
  {
    const TestSocket listener;
    port = listener.port();
    EXPECT_FALSE(platform::can_listen_on_port(port));
  }
  EXPECT_TRUE(platform::can_listen_on_port(port));
  // The test holds nothing: a second look finds the port as free as the first.
  EXPECT_TRUE(platform::can_listen_on_port(port));
}

#ifndef _WIN32
// Makes the system refuse every listen of the calling thread, as a filter that lasts until the thread ends.
bool refuse_listen_on_this_thread() {
  std::array<sock_filter, 4> filter = {{
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_listen, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  }};
  const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Listening, even for a moment, would make the Windows firewall ask the player about the launcher: the check binds
// alone, so a thread that may not listen finds a free port free.
TEST(PortTest, ChecksByBindingAlone) {
  std::uint16_t port = 0;
  {
    const TestSocket listener;
    port = listener.port();
  }
  bool refused = false;
  bool free = false;
  bool listened = false;
  std::thread([&] {
    refused = refuse_listen_on_this_thread();
    free = platform::can_listen_on_port(port);
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    listened = ::listen(probe, 1) == 0;
    ::close(probe);
  }).join();
  if (!refused) GTEST_SKIP() << "this system has no system call filters";
  ASSERT_FALSE(listened) << "the filter lets listen through";
  EXPECT_TRUE(free);
}
#endif

TEST(ConnectTest, ReachesAListenerByNameAndReportsAPortWithNone) {
  std::uint16_t port = 0;
  {
    const TestSocket listener;
    port = listener.port();
    // Windows gives ::1 first for "localhost", where nobody listens.
    must(platform::connect_tcp("localhost", port, 5s));
    must(platform::connect_tcp("127.0.0.1", port, 5s));
  }
  EXPECT_THAT(error_of(platform::connect_tcp("127.0.0.1", port, 5s)), IsOsErrorText());
  EXPECT_EQ(error_of(platform::connect_tcp("no-such-host.invalid", port, 5s)), "host not found");
}

// Windows gives "localhost" as ::1 and then 127.0.0.1; a server that listens on one of them only is still reached.
TEST(ConnectTest, TriesTheNextAddressOfANameWhoseFirstRefuses) {
  start_sockets();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::vector<sockaddr_storage> addresses;
  if (getaddrinfo("localhost", "80", &hints, &found) == 0) {
    for (const auto* address = found; address != nullptr; address = address->ai_next) {
      sockaddr_storage copy{};
      std::memcpy(&copy, address->ai_addr, address->ai_addrlen);
      addresses.push_back(copy);
    }
    freeaddrinfo(found);
  }
  if (addresses.size() < 2) GTEST_SKIP() << "localhost has one address on this machine";
  // The second listens; the first is bound to the same port and refuses.
  const TestSocket second(addresses[1]);
  const TestSocket first(addresses[0], false, second.port());
  must(platform::connect_tcp("localhost", second.port(), 5s));
}

struct Attempts {
  std::vector<std::size_t> tried;
  std::vector<Milliseconds> shares;
};

TEST(ConnectTest, TriesEachAddressInTurnUntilOneConnects) {
  // For each case: which addresses connect, and the error of those that do not.
  const struct {
    std::vector<bool> connects;
    std::vector<std::size_t> tried;
    std::string result;
  } cases[] = {
      {{true, true}, {0}, "connected 0"},
      {{false, true}, {0, 1}, "connected 1"},
      {{false, false, true}, {0, 1, 2}, "connected 2"},
      {{false, false}, {0, 1}, "refused 1"},  // the last address's error
      {{}, {}, "timed out"},
  };
  for (const auto& c : cases) {
    Attempts attempts;
    const auto attempt = [&](std::size_t index, Milliseconds share) -> Result<std::string> {
      attempts.tried.push_back(index);
      attempts.shares.push_back(share);
      if (c.connects[index]) return fmt::format("connected {}", index);
      return fail("refused {}", index);
    };
    const auto result = platform::connect_in_turn(c.connects.size(), 900ms, attempt);
    EXPECT_EQ(result ? *result : result.error().text, c.result);
    EXPECT_EQ(attempts.tried, c.tried);
  }
}

TEST(ConnectTest, AnAddressThatNeverAnswersLeavesTimeForTheNext) {
  Attempts attempts;
  const auto result = platform::connect_in_turn(3, 900ms, [&](std::size_t index, Milliseconds share) -> Result<int> {
    attempts.shares.push_back(share);
    // Each waits out its share, as an address that drops the connection would.
    advance_clock(share);
    if (index == 2) return 2;
    return fail("timed out");
  });
  EXPECT_EQ(result.value_or(-1), 2);
  // A third of the limit each, less what real time took between them.
  for (const auto share : attempts.shares) {
    EXPECT_LE(share, 300ms);
    EXPECT_GT(share, 0ms);
  }

  int tried = 0;
  const auto late = platform::connect_in_turn(2, 100ms, [&](std::size_t, Milliseconds share) -> Result<int> {
    ++tried;
    advance_clock(share * 2);  // one that overran its share leaves nothing for the next
    return fail("refused");
  });
  EXPECT_EQ(error_of(late), "refused");
  EXPECT_EQ(tried, 1);
}

#ifdef _WIN32
TEST(LocalChannelTest, ReadsThatTimeOutWhileBytesArriveLoseNone) {
  const auto name = "mirn-test-" + to_hex(platform::random_bytes(8));
  const auto path = L"\\\\.\\pipe\\" + std::wstring(name.begin(), name.end());
  const auto server =
      CreateNamedPipeW(path.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  auto channel = must(platform::open_local_channel(name));
  ConnectNamedPipe(server, nullptr);

  // One byte at a time, yielding now and then, while the reader gives up at once on every read: many writes land in
  // the moment between a read's time-out and its cancellation.
  constexpr int kBytes = 20'000;
  std::thread writer([server] {
    for (int i = 0; i < kBytes; ++i) {
      const char byte = static_cast<char>('a' + i % 26);
      DWORD written = 0;
      WriteFile(server, &byte, 1, &written, nullptr);
      if (i % 7 == 0) SwitchToThread();
    }
    CloseHandle(server);
  });
  std::string received;
  std::string failure;
  std::array<char, 64> buffer{};
  for (;;) {
    const auto got = channel.read_some(buffer, 0ms);
    if (!got && error_of(got) == "timed out") continue;
    if (!got) failure = error_of(got);
    if (!got || *got == 0) break;
    received.append(buffer.data(), *got);
  }
  channel = platform::LocalChannel();  // so that a writer facing a reader that gave up is not kept waiting
  writer.join();
  ASSERT_EQ(failure, "");
  ASSERT_EQ(received.size(), std::size_t{kBytes});
  for (int i = 0; i < kBytes; ++i) ASSERT_EQ(received[i], static_cast<char>('a' + i % 26)) << i;
}
#endif

}  // namespace
}  // namespace mirn
