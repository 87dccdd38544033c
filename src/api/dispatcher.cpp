#include "api/dispatcher.h"

#include <stdexcept>
#include <unordered_map>

#include "api/features.h"

namespace mirn {
namespace {

auto collect_handlers() {
  std::unordered_map<std::string_view, decltype(Request::handle)> handlers;
  for (const auto feature : kFeatures) {
    for (auto& request : feature()) {
      const bool added = handlers.emplace(request.method, std::move(request.handle)).second;
      if (!added) throw std::logic_error(fmt::format("two features answer \"{}\"", request.method));
    }
  }
  return handlers;
}

}  // namespace

Reply dispatch_request(std::string_view method, const Arguments& arguments) {
  static const auto handlers = collect_handlers();
  const auto handler = handlers.find(method);
  if (handler == handlers.end()) return fail("\"{}\" is not available in this launcher yet", method);
  return handler->second(arguments);
}

}  // namespace mirn
