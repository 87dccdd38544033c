#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

// The two process-wide HTTP agents and the GET helpers on top of them. Any thread may use them at once; none runs
// on the UI thread. Transport failures have `Cause::kTransport` and one of the texts "host not found",
// "connection failed", "timeout: global", "io: {}", "tls: {}" or "too many redirects". A status never fails here:
// callers test it.

namespace mirn {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;
  /// Stops the transfer once the thread's cancel token is set, also while the server is silent.
  bool cancellable = false;
};

/// Status and headers of the last response, after redirects.
struct HttpHead {
  int status = 0;
  std::vector<HttpHeader> headers;
  /// Where the redirects ended.
  std::string final_url;

  /// The first header of that name, ignoring ASCII case; empty when there is none.
  std::string_view header(std::string_view name) const;
};

struct HttpResponse : HttpHead {
  std::string body;
};

/// What a streamed request does with its response. `on_head` runs once before the first piece of the body; an error
/// from either ends the transfer and is the request's result.
struct HttpStream {
  std::function<Result<void>(const HttpHead&)> on_head;
  std::function<Result<void>(std::string_view)> on_body;
};

/// A configured client that shares its idle connections among later requests.
class HttpAgent {
 public:
  struct Settings {
    std::uint64_t timeout_seconds = 60;
    bool dns_fallback = true;
    std::string user_agent;  ///< Empty leaves the client's own.
  };

  explicit HttpAgent(Settings settings);
  ~HttpAgent();
  HttpAgent(const HttpAgent&) = delete;
  HttpAgent& operator=(const HttpAgent&) = delete;

  /// Reads the whole body into memory.
  Result<HttpResponse> send(const HttpRequest& request) const;
  /// Hands the body on as it arrives. The gzip of a content encoding is undone before.
  Result<HttpHead> stream(const HttpRequest& request, const HttpStream& stream) const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

/// An agent with the launcher's settings: this overall time-out, its user agent, the proxy of the environment as it
/// is now, and the DNS-over-HTTPS fallback.
std::unique_ptr<HttpAgent> build_http_agent(std::uint64_t timeout_seconds);

/// 600 s, for file transfers. Built on first use.
const HttpAgent& download_agent();
/// 60 s, for JSON interfaces and small files. Built on first use.
const HttpAgent& api_agent();

/// One GET through the API agent, with "cancelled" before and after it. Any status but 200 fails with
/// "{url}: HTTP {status}" (`Cause::kHttpStatus`); a body that is no UTF-8 or no JSON fails too.
Result<Json> http_get_json(std::string_view url);
/// The same, and the document must be an array.
Result<Json::array_t> http_get_json_list(std::string_view url);

}  // namespace mirn
