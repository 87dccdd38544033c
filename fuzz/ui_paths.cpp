// A request to the UI server: the Host header on the first line, the request target after it.
#include "fuzz_support.h"
#include "server/ui_request.h"

using namespace mirn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Path& folder = fuzz::scratch_folder();
  std::ignore = folder;
  const auto text = fuzz::bytes_of(data, size);
  const auto line_end = text.find('\n');
  constexpr std::uint16_t kPort = 43110;
  if (line_end == std::string_view::npos) {
    std::ignore = handle_ui_request("127.0.0.1:43110", text, kPort);
    std::ignore = handle_ui_request(std::nullopt, text, kPort);
  } else {
    std::ignore = handle_ui_request(text.substr(0, line_end), text.substr(line_end + 1), kPort);
  }
  return 0;
}
