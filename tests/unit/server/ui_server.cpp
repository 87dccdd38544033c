/*
 * Starts real servers on the loopback address and talks to them through libcurl in two ways.
 * Ordinary GETs go through status_of_get, while RawConnection lets libcurl connect and then sends
 * bytes exactly as the test wrote them, which is needed for missing, doubled or unfinished
 * headers. The tests share one server, started before the first of them, and read its port from
 * the fixture.
 */
#include "server/ui_server.h"

#include <curl/curl.h>

#include "platform/clock.h"
#include "support/support.h"

namespace mirn {
namespace {

using Curl = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// Makes a handle that is set up but not yet connected. Its connection lives as long as the handle,
// which the caller owns.
Curl local_handle(std::uint16_t port, std::string_view path) {
  Curl curl(curl_easy_init(), curl_easy_cleanup);
  // The formatted string dies at the end of this statement; that is fine because libcurl copies
  // string options.
  curl_easy_setopt(curl.get(), CURLOPT_URL, fmt::format("http://127.0.0.1:{}{}", port, path).c_str());
  // Keeps a proxy set in the environment from taking the loopback requests.
  curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, 10'000L);
  return curl;
}

size_t keep_body(char* data, size_t size, size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  // Any other number than the one delivered would make libcurl abort the transfer.
  return size * count;
}

/// A GET through libcurl, which keeps its connection open afterwards for as long as the handle lives.
long status_of_get(CURL* curl, std::string* body = nullptr) {
  // Takes the body when the caller wants none, since libcurl would otherwise write it to standard
  // output. The pointer ends with this call, so the option is set anew on each one.
  std::string ignored;
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, body ? body : &ignored);
  // Zero is no HTTP status, so a failed transfer cannot pass for an answer.
  if (curl_easy_perform(curl) != CURLE_OK) return 0;
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

/// A connection on which the test writes its own bytes.
class RawConnection {
 public:
  explicit RawConnection(std::uint16_t port) : curl_(local_handle(port, "/")) {
    // With this option the perform call stops once connected and leaves the socket to
    // curl_easy_send and curl_easy_recv.
    curl_easy_setopt(curl_.get(), CURLOPT_CONNECT_ONLY, 1L);
    if (curl_easy_perform(curl_.get()) != CURLE_OK) throw std::runtime_error("could not connect");
  }

  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      // One call may take just part of the bytes. The count restarts at zero, so a CURLE_AGAIN
      // removes nothing and the same bytes are tried again.
      size_t sent = 0;
      const auto result = curl_easy_send(curl_.get(), bytes.data(), bytes.size(), &sent);
      if (result != CURLE_OK && result != CURLE_AGAIN) throw std::runtime_error("could not send");
      bytes.remove_prefix(sent);
    }
  }

  /// Everything until the server closes the connection.
  std::string receive_all() {
    std::string text;
    const auto start = steady_now();
    char buffer[4096];
    // Ends the wait if the server never closes; the text so far is then returned and the caller's
    // comparison decides.
    while (elapsed_since(start) < 10s) {
      size_t received = 0;
      const auto result = curl_easy_recv(curl_.get(), buffer, sizeof(buffer), &received);
      // No data yet is not the end: the socket does not block, so the loop pauses briefly and asks
      // again.
      if (result == CURLE_AGAIN) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      // A successful read of zero bytes means that the peer has closed the connection.
      if (result != CURLE_OK || received == 0) break;
      text.append(buffer, received);
    }
    return text;
  }

 private:
  Curl curl_;
};

// The request should ask for the connection to be closed, or the answer comes back only after the
// ten seconds of receive_all.
std::string round_trip(std::uint16_t port, std::string_view request) {
  RawConnection connection(port);
  connection.send(request);
  return connection.receive_all();
}

std::string status_line(std::string_view response) { return std::string(response.substr(0, response.find("\r\n"))); }

class UiServerTest : public testing::Test {
 protected:
  // Runs once before the tests of the suite, so port is set when they start. An empty list of
  // wanted ports still yields a port.
  static void SetUpTestSuite() { port = must(start_ui_server({})); }

  static inline std::uint16_t port = 0;
};

TEST_F(UiServerTest, ATakenPortIsPassedOver) {
  // The suite's server still holds this port, so the new one has to settle on another and serve
  // from there.
  const auto second = must(start_ui_server(std::array{port}));
  EXPECT_NE(second, port);
  std::string body;
  EXPECT_EQ(status_of_get(local_handle(second, "/index.html").get(), &body), 200);
  EXPECT_THAT(body, testing::HasSubstr("Mirn Client"));
}

TEST_F(UiServerTest, ChecksTheHostAndThePathOnTheWire) {
  struct Case {
    std::string_view request;
    std::string_view status;
  };
  const auto host = fmt::format("127.0.0.1:{}", port);
  // The rows leave the header block open, and braces mark where the real host goes; a row without
  // braces ignores the argument. With two Host headers the first one decides, in any letter case.
  // A Range header is disregarded: the status stays 200 and the whole page arrives.
  for (const auto& [request, status] : std::to_array<Case>({
           {"GET /index.html HTTP/1.1\r\nHost: {}\r\n", "HTTP/1.1 200 OK"},
           {"GET /index.html HTTP/1.1\r\nHost: evil.example\r\n", "HTTP/1.1 403 Forbidden"},
           {"GET /index.html HTTP/1.1\r\n", "HTTP/1.1 403 Forbidden"},
           {"GET /index.html HTTP/1.1\r\nHost: evil.example\r\nHost: {}\r\n", "HTTP/1.1 403 Forbidden"},
           {"GET /index.html HTTP/1.1\r\nhOsT: {}\r\nHost: evil.example\r\n", "HTTP/1.1 200 OK"},
           {"GET /a/../index.html HTTP/1.1\r\nHost: {}\r\n", "HTTP/1.1 400 Bad Request"},
           {"GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\nHost: {}\r\n", "HTTP/1.1 400 Bad Request"},
           {"GET /index.html HTTP/1.1\r\nHost: {}\r\nRange: bytes=0-3\r\n", "HTTP/1.1 200 OK"},
           {"HEAD /index.html HTTP/1.1\r\nHost: {}\r\n", "HTTP/1.1 200 OK"},
           {"POST /index.html HTTP/1.1\r\nHost: {}\r\nContent-Length: 3\r\n", "HTTP/1.1 200 OK"},
       })) {
    SCOPED_TRACE(request);
    // Adds the header that makes the server close, then the blank line that ends the headers. For
    // POST the three bytes abc match its Content-Length: 3.
    const auto response = round_trip(port, fmt::format(fmt::runtime(request), host) + "Connection: close\r\n\r\n" +
                                               (request.starts_with("POST") ? "abc" : ""));
    EXPECT_EQ(status_line(response), status);
    if (status.ends_with("OK") && !request.starts_with("HEAD")) {
      EXPECT_THAT(response, testing::HasSubstr("Cache-Control: no-store\r\n"));
      EXPECT_THAT(response, testing::EndsWith("</html>\n"));
    }
  }
}

TEST_F(UiServerTest, NeitherIdleNorStalledConnectionsHoldUpARequest) {
  // One request that never ends, then more idle keep-alive connections than the machine has processors.
  RawConnection stalled(port);
  // Stops inside a header name, so the server is left waiting for the rest of the headers.
  stalled.send(fmt::format("GET /index.html HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nX-Slow", port));
  const auto start = steady_now();
  std::vector<Curl> idle;
  for (int index = 0; index < 40; ++index) {
    // Storing the handles keeps their connections open; a temporary handle would close its
    // connection straight after the request.
    idle.push_back(local_handle(port, "/app.css"));
    ASSERT_EQ(status_of_get(idle.back().get()), 200);
  }
  EXPECT_EQ(status_of_get(local_handle(port, "/index.html").get()), 200);
  // Each would otherwise wait for the keep-alive time of another, five seconds.
  EXPECT_LT(elapsed_since(start), 2s);
}

}  // namespace
}  // namespace mirn
