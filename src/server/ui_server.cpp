#include "server/ui_server.h"

#include <httplib.h>

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "base/on_exit.h"
#include "core/threads.h"
#include "platform/files.h"
#include "platform/sockets.h"
#include "server/ui_request.h"

namespace mirn {
namespace {

/// Each connection gets a thread of its own while it lasts, so that an idle keep-alive connection or a slow answer
/// holds up only itself. Beyond the cap, new connections wait in the system's backlog.
class ConnectionThreads final : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> connection) override {
    {
      std::unique_lock lock(mutex_);
      room_.wait(lock, [this] { return open_ < kMostConnections; });
      ++open_;
    }
    auto serve = [this, connection = std::move(connection)] {
      const OnExit release([this] { closed(); });
      connection();
    };
    // Served on the accepting thread rather than left without an answer or a close.
    if (!start_detached(serve)) serve();
  }

  void shutdown() override {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return open_ == 0; });
  }

 private:
  static constexpr int kMostConnections = 256;

  void closed() {
    const std::scoped_lock lock(mutex_);
    --open_;
    room_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable room_;
  int open_ = 0;
};

/// Reads the file as the connection takes it. A file that shrank meanwhile ends the connection early.
void stream_file(httplib::Response& response, const UiFileBody& body, const std::string& content_type) {
  auto file = std::make_shared<platform::File>();
  if (auto opened = platform::File::open(body.path, platform::OpenMode::kRead); opened && opened->seek(body.offset)) {
    *file = std::move(*opened);
  }
  response.set_content_provider(
      static_cast<std::size_t>(body.length), content_type,
      [file, length = body.length](std::size_t offset, std::size_t /*wanted*/, httplib::DataSink& sink) {
        if (!*file) return false;
        std::array<char, 64 * 1024> buffer{};
        const auto left = length - offset;
        const auto read =
            file->read(std::span(buffer).first(static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()))));
        if (!read || *read == 0) return false;
        return sink.write(buffer.data(), *read);
      });
}

void answer(const httplib::Request& request, httplib::Response& response, std::uint16_t port) {
  const auto host = request.has_header("Host") ? std::optional(request.get_header_value("Host")) : std::nullopt;
  const auto range = request.has_header("Range") ? request.get_header_value("Range") : std::string();
  auto answer = handle_ui_request(host, request.target, port, range);
  response.status = answer.status;
  std::string content_type;
  for (const auto& [name, value] : answer.headers) {
    // The content provider sets the type itself.
    if (answer.file && name == "Content-Type") {
      content_type = value;
      continue;
    }
    response.set_header(std::string(name), std::string(value));
  }
  if (!answer.content_range.empty()) response.set_header("Content-Range", answer.content_range);
  if (answer.file) {
    stream_file(response, *answer.file, content_type);
  } else {
    response.body = std::move(answer.body);
  }
  // The library cuts bodies to a Range header on its own; the routes that serve ranges do so themselves.
  const_cast<httplib::Request&>(request).ranges.clear();
  // A body is never read here, so it must not be taken for the next request on the connection.
  if (request.has_header("Content-Length") || request.has_header("Transfer-Encoding")) {
    response.set_header("Connection", "close");
  }
}

std::shared_ptr<httplib::Server> make_server() {
  auto server = std::make_shared<httplib::Server>();
  server->new_task_queue = [] { return new ConnectionThreads; };
  // An answer goes out as headers and then body: with Nagle's rule the body's last piece waits for the page's
  // delayed acknowledgement, some 40 ms for every script that the first paint waits on.
  server->set_tcp_nodelay(true);
  server->set_socket_options(
      [](socket_t socket) { platform::make_exclusive_listener(static_cast<std::intptr_t>(socket)); });
  return server;
}

Result<std::uint16_t> bind_first_free(httplib::Server& server, std::span<const std::uint16_t> preferred) {
  for (const auto port : preferred) {
    if (server.bind_to_port("127.0.0.1", port)) return port;
  }
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return fail("local UI server: {}", platform::last_socket_error());
  return static_cast<std::uint16_t>(port);
}

}  // namespace

Result<std::uint16_t> start_ui_server(std::span<const std::uint16_t> preferred) {
  // Never stopped: the socket and the threads end with the process.
  const auto server = make_server();
  const auto port = TRY(bind_first_free(*server, preferred));
  server->set_pre_routing_handler([port](const httplib::Request& request, httplib::Response& response) {
    answer(request, response, port);
    return httplib::Server::HandlerResponse::Handled;
  });
  TRY(start_detached([server] { server->listen_after_bind(); }).map_error(prefixed("local UI server: ")));
  return port;
}

}  // namespace mirn
