#include "platform/sockets.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
// After the socket headers, which must come first.
#include <windows.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <thread>

#include "platform/connect_in_turn.h"
#include "platform/crypto.h"
#include "support/support.h"

namespace mirn {
namespace {

/// A TCP socket listening on 127.0.0.1 at a port that the system picks; it accepts nobody, which a connect needs not.
class Listener {
 public:
  Listener() {
#ifdef _WIN32
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || ::listen(socket_, 4) != 0)
      throw std::runtime_error("no listening socket");
    socklen_t size = sizeof(address);
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  ~Listener() {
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
    const Listener listener;
    port = listener.port();
    EXPECT_FALSE(platform::can_listen_on_port(port));
  }
  EXPECT_TRUE(platform::can_listen_on_port(port));
  // The test holds nothing: a second look finds the port as free as the first.
  EXPECT_TRUE(platform::can_listen_on_port(port));
}

TEST(ConnectTest, ReachesAListenerByNameAndReportsAPortWithNone) {
  std::uint16_t port = 0;
  {
    const Listener listener;
    port = listener.port();
    // Windows gives ::1 first for "localhost", where nobody listens.
    must(platform::connect_tcp("localhost", port, 5s));
    must(platform::connect_tcp("127.0.0.1", port, 5s));
  }
  EXPECT_THAT(error_of(platform::connect_tcp("127.0.0.1", port, 5s)), IsOsErrorText());
  EXPECT_EQ(error_of(platform::connect_tcp("no-such-host.invalid", port, 5s)), "host not found");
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
