#include "base/text.h"
#include "core/cancel.h"
#include "net/http.h"

namespace mirn {
namespace {

Failure status_failure(std::string_view url, int status) {
  return Failure(Error{fmt::format("{}: HTTP {}", url, status), Cause::kHttpStatus, status});
}

Result<Json> get_document(std::string_view url) {
  TRY(check_cancelled());
  std::string body;
  const HttpStream stream{[&](const HttpHead& head) -> Result<void> {
                            if (head.status != 200) return status_failure(url, head.status);
                            return {};
                          },
                          [&](std::string_view piece) -> Result<void> {
                            body.append(piece);
                            return {};
                          }};
  TRY(api_agent().stream({"GET", std::string(url)}, stream));
  if (!is_valid_utf8(body)) return fail("stream did not contain valid UTF-8");
  TRY(check_cancelled());
  return parse_json(body);
}

}  // namespace

Result<Json> http_get_json(std::string_view url) { return get_document(url); }

Result<Json::array_t> http_get_json_list(std::string_view url) {
  auto document = TRY(get_document(url));
  if (!document.is_array()) return fail("expected a JSON array, found {}", document.type_name());
  return std::move(document.get_ref<Json::array_t&>());
}

}  // namespace mirn
