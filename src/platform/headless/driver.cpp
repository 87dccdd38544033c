// The headless host has no windows: a test driver listening on 127.0.0.1 at QUARLIX_DRIVER_PORT plays them. Every
// process of the launcher connects on its own and speaks one JSON object a line, UTF-8, both ways. `w` stands for
// the window's role: "main", "sign-in", "console" or "updater".
//
// Out (host to driver):
//   {"hello":{"pid":n,"arguments":[...]}}              first line; the host waits for "welcome"
//   {"window":w,"created":{"title","width","height","minWidth","minHeight","nativeFrame","resizable"}}
//   {"window":w,"open":address,"startScript":text}      a webview was opened; with "html":text the address is
//                                                      "about:blank"; again when the page is loaded anew
//   {"window":w,"nativeFrame":true}                     the window took the system's frame
//   {"window":w,"script":text}                          evaluate this script in the document
//   {"window":w,"zoom":factor}
//   {"window":w,"show":true}  {"window":w,"minimize":true}  {"window":w,"maximize":bool}
//   {"window":w,"fullscreen":bool}  {"window":w,"clientSize":{"width","height"}} (logical)
//   {"window":w,"move":{"x","y"}} (physical)  {"window":w,"drag":true}  {"window":w,"resize":edge}
//   {"window":w,"navigation":address,"allowed":bool}   the answer to "navigate"
//   {"window":w,"closed":true}                          the window was dropped
//   {"errorBox":text}                                   an error message box; it counts as dismissed at once
//   {"pickFile":n,"title":text,"filters":[{"label","pattern"}]}   answer with {"pickFile":n,"path":text or null}
//   {"advancedClock":ms}                                the answer to "advanceClock", once the sleepers are woken
//   {"gameWindow":n,"processes":[pid...]}               is a window of these processes up? Answer with
//                                                      {"gameWindow":n,"found":bool}, or "desktop":true to search
//                                                      the real desktop
//   {"driverError":text}                                a line in made no sense
//
// In (driver to host):
//   {"welcome":{"monitors":[{"bounds":[x,y,width,height],"scale":s}],"refuseWindows":[w...]}}   both may be left
//                                                      out; a refused role's window cannot be created
//   {"window":w,"message":text,"source":address}       the document posted this; "source" defaults to the document
//                                                      that was opened, so foreign origins can be tried
//   {"window":w,"navigate":address}                     the document wants to go there
//   {"window":w,"newWindow":address}                    the document wants a window of its own
//   {"window":w,"close":true}                           the user closed the window
//   {"window":w,"resizeTo":{"width","height"}}         the user resized the client area (logical)
//   {"window":w,"pageFailed":"ended"}                   the page's process ended; "unresponsive" when it hung,
//                                                      "host" when the browser itself went
//   {"advanceClock":ms}                                 moves the one clock forward
//   {"sessionEnd":true}                                 the user logs off; a lost connection counts the same
//   {"pickFile":n,"path":text or null}
//   {"gameWindow":n,"found":bool}  {"gameWindow":n,"desktop":true}

#include "platform/headless/driver.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/text.h"
#include "platform/clock.h"
#include "platform/environment.h"

namespace mirn::platform::headless {
namespace {

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
int socket_error() { return WSAGetLastError(); }
void close_socket(Socket socket) { closesocket(socket); }
constexpr int kSendFlags = 0;
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
int socket_error() { return errno; }
void close_socket(Socket socket) { close(socket); }
constexpr int kSendFlags = MSG_NOSIGNAL;
#endif

constexpr auto kWelcomeTimeout = 10s;

Error socket_failure(std::string_view what) {
  const auto code = socket_error();
  return Error{fmt::format("{}: {} (os error {})", what, std::system_category().message(code), code), Cause::kTransport,
               code};
}

struct Connection {
  std::mutex mutex;
  std::condition_variable changed;
  bool tried = false;
  Result<void> outcome;
  Socket socket = kNoSocket;
  bool welcomed = false;
  bool gone = false;
  std::vector<Monitor> monitors;
  std::vector<std::string> refused_roles;
  std::int64_t next_question = 1;
  std::map<std::pair<std::string, std::int64_t>, std::optional<Json>> answers;
};

// Never destroyed: the reader thread may still use it while the process exits.
Connection& connection() {
  static auto& value = *new Connection;
  return value;
}

std::mutex send_mutex;

std::vector<Monitor> default_monitors() {
  const Rect screen{0, 0, 1920, 1080};
  return {Monitor{screen, Rect{0, 0, 1920, 1040}, 1}};
}

std::vector<Monitor> read_monitors(const Json& welcome) {
  std::vector<Monitor> monitors;
  for (const auto& item : list_at(welcome, "monitors")) {
    const auto& bounds = member(item, "bounds");
    const Rect rect{static_cast<int>(as_integer(element(bounds, 0))), static_cast<int>(as_integer(element(bounds, 1))),
                    static_cast<int>(as_integer(element(bounds, 2))), static_cast<int>(as_integer(element(bounds, 3)))};
    // The task bar takes 40 logical pixels at the bottom, as on a plain Windows desktop.
    const auto scale = number_at(item, "scale", 1);
    const Rect work{rect.x, rect.y, rect.width, rect.height - static_cast<int>(40 * scale)};
    monitors.push_back(Monitor{rect, work, scale});
  }
  return monitors.empty() ? default_monitors() : monitors;
}

void driver_error(std::string_view text) { send_to_driver(Json{{"driverError", text}}); }

void connection_lost() {
  auto& state = connection();
  {
    const std::lock_guard lock(state.mutex);
    if (state.gone) return;
    state.gone = true;
    for (auto& [key, answer] : state.answers) answer.reset();
  }
  state.changed.notify_all();
  end_session();
}

bool answer_question(const Json& line) {
  auto& state = connection();
  {
    const std::lock_guard lock(state.mutex);
    for (auto& [key, answer] : state.answers) {
      if (line.contains(key.first) && as_integer(line[key.first], -1) == key.second) {
        answer = line;
        state.changed.notify_all();
        return true;
      }
    }
  }
  return false;
}

void handle_line(std::string_view text) {
  auto parsed = parse_json(text);
  if (!parsed || !parsed->is_object()) return driver_error(fmt::format("not a JSON object: {}", text));
  auto& line = *parsed;
  auto& state = connection();
  if (line.contains("welcome")) {
    {
      const std::lock_guard lock(state.mutex);
      state.monitors = read_monitors(line["welcome"]);
      for (const auto& role : list_at(line["welcome"], "refuseWindows")) state.refused_roles.push_back(as_text(role));
      state.welcomed = true;
    }
    state.changed.notify_all();
  } else if (line.contains("advanceClock")) {
    const auto ms = integer_at(line, "advanceClock");
    advance_clock(Milliseconds(ms));
    send_to_driver(Json{{"advancedClock", ms}});
  } else if (line.contains("window")) {
    handle_window_line(std::move(line));
  } else if (line.contains("sessionEnd")) {
    end_session();
  } else if (!answer_question(line)) {
    driver_error(fmt::format("unknown line: {}", text));
  }
}

void read_lines(Socket socket) {
  std::string pending;
  std::array<char, 64 * 1024> buffer;
  for (;;) {
    const auto count = recv(socket, buffer.data(), static_cast<int>(buffer.size()), 0);
    if (count <= 0) break;
    pending.append(buffer.data(), static_cast<std::size_t>(count));
    std::size_t start = 0;
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n', start)) {
      const auto line = trim(std::string_view(pending).substr(start, end - start));
      if (!line.empty()) handle_line(line);
      start = end + 1;
    }
    pending.erase(0, start);
  }
  connection_lost();
}

Result<Socket> open_socket(std::uint16_t port) {
#ifdef _WIN32
  // Counted by the system, so a second start-up next to that of the process costs nothing.
  WSADATA data;
  if (const auto code = WSAStartup(MAKEWORD(2, 2), &data)) return fail("winsock (os error {})", code);
#endif
  const auto socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket == kNoSocket) return tl::unexpected(socket_failure("socket"));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    auto error = socket_failure(fmt::format("could not reach the test driver at 127.0.0.1:{}", port));
    close_socket(socket);
    return tl::unexpected(std::move(error));
  }
  // Lines are small and each waits for an answer: Nagle's delay would add 40 ms to many of them.
  int on = 1;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  return socket;
}

Result<void> greet(Connection& state) {
  const auto port_text = environment_variable("QUARLIX_DRIVER_PORT");
  if (!port_text) return fail("the headless host needs a test driver, and QUARLIX_DRIVER_PORT is not set");
  const auto port = parse_integer(*port_text);
  if (!port || *port <= 0 || *port > 65535) return fail("QUARLIX_DRIVER_PORT is no port: \"{}\"", *port_text);
  const auto socket = TRY(open_socket(static_cast<std::uint16_t>(*port)));
  {
    const std::lock_guard lock(state.mutex);
    state.socket = socket;
  }
  std::thread(read_lines, socket).detach();
  send_to_driver(Json{{"hello", {{"pid", current_process_id()}, {"arguments", command_line()}}}});
  std::unique_lock lock(state.mutex);
  if (!state.changed.wait_for(lock, kWelcomeTimeout, [&] { return state.welcomed || state.gone; })) {
    return fail("the test driver did not answer within {} s", kWelcomeTimeout.count());
  }
  if (!state.welcomed) return fail("the test driver closed the connection");
  return {};
}

}  // namespace

Result<void> connect_driver() {
  static std::mutex connecting;
  const std::lock_guard once(connecting);
  auto& state = connection();
  if (!state.tried) {
    state.outcome = greet(state);
    state.tried = true;
  }
  return state.outcome;
}

void send_to_driver(const Json& line) {
  auto& state = connection();
  Socket socket = kNoSocket;
  {
    const std::lock_guard lock(state.mutex);
    if (!state.gone) socket = state.socket;
  }
  if (socket == kNoSocket) return;
  const auto text = to_json_text(line) + "\n";
  const std::lock_guard lock(send_mutex);
  for (std::size_t sent = 0; sent < text.size();) {
    const auto count = send(socket, text.data() + sent, static_cast<int>(text.size() - sent), kSendFlags);
    if (count <= 0) return;
    sent += static_cast<std::size_t>(count);
  }
}

std::optional<Json> ask_driver(std::string_view key, Json line) {
  if (!connect_driver()) return std::nullopt;
  auto& state = connection();
  std::pair<std::string, std::int64_t> question;
  {
    const std::lock_guard lock(state.mutex);
    if (state.gone) return std::nullopt;
    question = {std::string(key), state.next_question++};
    state.answers.emplace(question, std::nullopt);
  }
  line[question.first] = question.second;
  send_to_driver(line);
  std::unique_lock lock(state.mutex);
  state.changed.wait(lock, [&] { return state.gone || state.answers.at(question).has_value(); });
  auto answer = std::move(state.answers.at(question));
  state.answers.erase(question);
  return answer;
}

std::vector<Monitor> simulated_monitors() {
  auto& state = connection();
  const std::lock_guard lock(state.mutex);
  return state.welcomed ? state.monitors : default_monitors();
}

bool window_refused(WindowRole role) {
  auto& state = connection();
  const std::lock_guard lock(state.mutex);
  return std::ranges::find(state.refused_roles, role_name(role)) != state.refused_roles.end();
}

std::string_view role_name(WindowRole role) {
  switch (role) {
    case WindowRole::kMain:
      return "main";
    case WindowRole::kSignIn:
      return "sign-in";
    case WindowRole::kConsole:
      return "console";
    case WindowRole::kUpdater:
      return "updater";
  }
  return "main";
}

}  // namespace mirn::platform::headless
