#include "api/dispatcher.h"

#include <stdexcept>
#include <unordered_map>

#include "api/features.h"

namespace mirn {
namespace {

using Handlers = std::unordered_map<std::string_view, decltype(Request::handle)>;

/// `known` holds the names of the levels before, which must not answer the same name.
Handlers collect_handlers(std::span<RequestTable (*const)()> features, const Handlers& known = {}) {
  Handlers handlers;
  for (const auto feature : features) {
    for (auto& request : feature()) {
      const bool added =
          !known.contains(request.method) && handlers.emplace(request.method, std::move(request.handle)).second;
      if (!added) throw std::logic_error(fmt::format("two features answer \"{}\"", request.method));
    }
  }
  return handlers;
}

}  // namespace

Reply dispatch_request(std::string_view method, const Arguments& arguments) {
  static const auto first = collect_handlers(kFeatures);
  static const auto second = collect_handlers(kCommunityFeatures, first);
  for (const auto* level : {&first, &second}) {
    if (const auto handler = level->find(method); handler != level->end()) return handler->second(arguments);
  }
  return fail("\"{}\" is not available in this launcher yet", method);
}

}  // namespace mirn
