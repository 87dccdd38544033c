#include "net/http.h"

#include <curl/curl.h>

#include <mutex>
#include <vector>

#include "base/text.h"
#include "core/cancel.h"
#include "core/version.h"
#include "net/dns_fallback.h"
#include "platform/environment.h"

namespace mirn {
namespace {

constexpr long kMaxRedirects = 10;
constexpr long kBufferSize = 128 * 1024;

void initialise_curl() {
  static const bool done = [] { return curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK; }();
  (void)done;
}

/// The first variable that is set, as the agent's proxy rules say.
std::string first_variable(std::initializer_list<std::string_view> names) {
  for (const auto name : names) {
    if (auto value = platform::environment_variable(name)) return *value;
  }
  return {};
}

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, CurlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, CurlDeleter>;

HeaderList header_list(const std::vector<std::string>& lines) {
  curl_slist* list = nullptr;
  for (const auto& line : lines) list = curl_slist_append(list, line.c_str());
  return HeaderList(list);
}

/// One transfer's view of the callbacks.
struct Transfer {
  CURL* handle = nullptr;
  const HttpStream* stream = nullptr;
  bool cancellable = false;
  HttpHead head;
  bool head_delivered = false;
  std::optional<Error> callback_error;

  Result<void> deliver_head() {
    if (head_delivered) return {};
    head_delivered = true;
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    head.status = static_cast<int>(status);
    char* url = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url != nullptr) head.final_url = url;
    return stream->on_head ? stream->on_head(head) : Result<void>{};
  }
};

std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view line = trim(std::string_view(data, size * count));
  // Each response of a redirect chain, and each interim 1xx, starts again with its status line.
  if (line.starts_with("HTTP/")) {
    transfer.head.headers.clear();
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    transfer.head.headers.push_back(
        {std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))});
  }
  return size * count;
}

std::size_t on_body_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  auto delivered = transfer.deliver_head();
  if (delivered && transfer.stream->on_body) delivered = transfer.stream->on_body(std::string_view(data, size * count));
  if (delivered) return size * count;
  transfer.callback_error = std::move(delivered.error());
  return CURL_WRITEFUNC_ERROR;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (!transfer.cancellable) return 0;
  auto cancel = check_cancelled();
  if (cancel) return 0;
  transfer.callback_error = std::move(cancel.error());
  return 1;
}

/// "host:port:address,address" as the client's own resolve list takes it.
std::string resolve_entry(const ResolvedHost& found) {
  std::vector<std::string> addresses;
  for (const auto& address : found.addresses) {
    addresses.push_back(contains(address, ":") ? fmt::format("[{}]", address) : address);
  }
  return fmt::format("{}:{}:{}", found.host, found.port, join(addresses, ","));
}

Error transport_error(CURLcode code, const char* details) {
  const std::string message = details[0] != '\0' ? std::string(trim(details)) : curl_easy_strerror(code);
  const auto text = [&]() -> std::string {
    switch (code) {
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_RESOLVE_PROXY:
        return "host not found";
      case CURLE_COULDNT_CONNECT:
        return "connection failed";
      case CURLE_OPERATION_TIMEDOUT:
        // Only the overall time-out is set, so no other phase can run out.
        return "timeout: global";
      case CURLE_TOO_MANY_REDIRECTS:
        return "too many redirects";
      case CURLE_SSL_CONNECT_ERROR:
      case CURLE_PEER_FAILED_VERIFICATION:
      case CURLE_SSL_CERTPROBLEM:
      case CURLE_SSL_CIPHER:
      case CURLE_SSL_CACERT_BADFILE:
      case CURLE_SSL_ISSUER_ERROR:
      case CURLE_SSL_INVALIDCERTSTATUS:
      case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      case CURLE_SSL_SHUTDOWN_FAILED:
      case CURLE_SSL_CRL_BADFILE:
      case CURLE_USE_SSL_FAILED:
      case CURLE_SSL_ENGINE_INITFAILED:
        return fmt::format("tls: {}", message);
      default:
        return fmt::format("io: {}", message);
    }
  }();
  return Error{text, Cause::kTransport, static_cast<int>(code)};
}

}  // namespace

std::string_view HttpHead::header(std::string_view name) const {
  for (const auto& header : headers) {
    if (equals_ignore_case(header.name, name)) return header.value;
  }
  return {};
}

struct HttpAgent::State {
  Settings settings;
  std::string proxy;
  std::string no_proxy;
  std::string ca_file;

  std::mutex pool_lock;
  /// Idle handles keep their connections, TLS sessions and name cache for the next request.
  std::vector<EasyHandle> idle;

  EasyHandle take() {
    {
      const std::scoped_lock held(pool_lock);
      if (!idle.empty()) {
        auto handle = std::move(idle.back());
        idle.pop_back();
        return handle;
      }
    }
    return EasyHandle(curl_easy_init());
  }

  void give_back(EasyHandle handle) {
    const std::scoped_lock held(pool_lock);
    idle.push_back(std::move(handle));
  }

  void configure(CURL* handle, const HttpRequest& request, curl_slist* headers, Transfer& transfer,
                 char* error_buffer) const {
    curl_easy_reset(handle);
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(settings.timeout_seconds));
    // Without this the client would give up connecting after its own 300 s.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings.timeout_seconds));
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kBufferSize);
    // An empty proxy keeps the client from reading the environment on its own, by rules of its own.
    curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(handle, CURLOPT_NOPROXY, no_proxy.c_str());
    if (!ca_file.empty()) {
      curl_easy_setopt(handle, CURLOPT_CAINFO, ca_file.c_str());
      curl_easy_setopt(handle, CURLOPT_PROXY_CAINFO, ca_file.c_str());
    }
    // Schannel would otherwise refuse every certificate whose revocation list it cannot reach.
    curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
    if (!settings.user_agent.empty()) curl_easy_setopt(handle, CURLOPT_USERAGENT, settings.user_agent.c_str());
    if (headers != nullptr) curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);

    if (request.method == "GET") {
      curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
      curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else {
      curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
      curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
      curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }

    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header_line);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body_data);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, request.cancellable ? 0L : 1L);
  }
};

HttpAgent::HttpAgent(Settings settings) : state_(std::make_unique<State>()) {
  initialise_curl();
  state_->settings = std::move(settings);
  state_->proxy = first_variable({"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"});
  state_->no_proxy = first_variable({"NO_PROXY", "no_proxy"});
  // The system store, unless the environment names a bundle as it does for other programs of the machine.
  state_->ca_file = first_variable({"SSL_CERT_FILE"});
}

HttpAgent::~HttpAgent() = default;

Result<HttpHead> HttpAgent::stream(const HttpRequest& request, const HttpStream& stream) const {
  std::vector<std::string> lines;
  for (const auto& header : request.headers) lines.push_back(fmt::format("{}: {}", header.name, header.value));
  // The client would send "Expect: 100-continue" for larger bodies and wait for an answer that some servers never give.
  if (request.method != "GET" && request.method != "HEAD") lines.emplace_back("Expect:");
  const auto headers = header_list(lines);

  auto handle = state_->take();
  if (!handle) return fail("io: out of memory");
  std::optional<HeaderList> resolved;
  for (;;) {
    Transfer transfer{handle.get(), &stream, request.cancellable};
    char error_buffer[CURL_ERROR_SIZE] = {};
    state_->configure(handle.get(), request, headers.get(), transfer, error_buffer);
    if (resolved) curl_easy_setopt(handle.get(), CURLOPT_RESOLVE, resolved->get());
    const auto code = curl_easy_perform(handle.get());
    if (code == CURLE_COULDNT_RESOLVE_HOST && state_->settings.dns_fallback && !resolved && !transfer.head_delivered &&
        !transfer.callback_error) {
      char* url = nullptr;
      curl_easy_getinfo(handle.get(), CURLINFO_EFFECTIVE_URL, &url);
      if (const auto found = dns_fallback(url != nullptr ? url : request.url)) {
        resolved = header_list({resolve_entry(*found)});
        continue;
      }
    }
    // The fallback's answer would stay in the handle's name cache for good, ahead of the system resolver.
    if (resolved) handle.reset();
    if (handle) state_->give_back(std::move(handle));
    if (transfer.callback_error) return Failure(std::move(*transfer.callback_error));
    if (code != CURLE_OK) return Failure(transport_error(code, error_buffer));
    // A response without a body still has a head.
    TRY(transfer.deliver_head());
    return std::move(transfer.head);
  }
}

Result<HttpResponse> HttpAgent::send(const HttpRequest& request) const {
  std::string body;
  const HttpStream collect{{}, [&](std::string_view piece) -> Result<void> {
                             body.append(piece);
                             return {};
                           }};
  auto head = TRY(stream(request, collect));
  HttpResponse response;
  static_cast<HttpHead&>(response) = std::move(head);
  response.body = std::move(body);
  return response;
}

std::unique_ptr<HttpAgent> build_http_agent(std::uint64_t timeout_seconds) {
  return std::make_unique<HttpAgent>(
      HttpAgent::Settings{timeout_seconds, true, fmt::format("Quarlix-Launcher/{}", launcher_version())});
}

const HttpAgent& download_agent() {
  static const auto agent = build_http_agent(600);
  return *agent;
}

const HttpAgent& api_agent() {
  static const auto agent = build_http_agent(60);
  return *agent;
}

}  // namespace mirn
