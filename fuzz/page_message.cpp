// A message that the page posts: read as a call, then its arguments as every kind of parameter a handler takes.
#include "api/page_ipc.h"
#include "config/config.h"
#include "fuzz_support.h"
#include "mods/search_filter.h"

using namespace mirn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto call = read_ipc_call(fuzz::bytes_of(data, size));
  if (!call) return 0;
  const Arguments arguments(call->args);
  for (std::size_t index = 0; index <= arguments.size(); ++index) {
    std::ignore = arguments.read<std::string>(index);
    std::ignore = arguments.read<bool>(index);
    std::ignore = arguments.read<double>(index);
    std::ignore = arguments.read<std::int64_t>(index);
    std::ignore = arguments.read<Json>(index);
    std::ignore = arguments.read<Profile>(index);
    std::ignore = arguments.read<Config>(index);
    std::ignore = arguments.read<SearchFilter>(index);
  }
  std::ignore = page_reply(*call, Reply(arguments.read<Json>(0)));
  std::ignore = page_reply(*call, Reply(fail("{}", arguments.read<std::string>(0))));
  return 0;
}
