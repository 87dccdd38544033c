#include "api/dispatcher.h"

#include <stdexcept>
#include <unordered_map>

#include "api/features.h"

namespace mirn {
namespace {

using Handlers = std::unordered_map<std::string_view, Request>;

/// `known` holds the names of the levels before, which must not answer the same name.
Handlers collect_handlers(std::span<RequestTable (*const)()> features, const Handlers& known = {}) {
  Handlers handlers;
  for (const auto feature : features) {
    for (auto& request : feature()) {
      const auto method = request.method;
      const bool added = !known.contains(method) && handlers.emplace(method, std::move(request)).second;
      if (!added) throw std::logic_error(fmt::format("two features answer \"{}\"", method));
    }
  }
  return handlers;
}

const Request* find_request(std::string_view method) {
  static const auto first = collect_handlers(kFeatures);
  static const auto second = collect_handlers(kCommunityFeatures, first);
  for (const auto* level : {&first, &second}) {
    if (const auto found = level->find(method); found != level->end()) return &found->second;
  }
  return nullptr;
}

}  // namespace

Reply dispatch_request(std::string_view method, const Arguments& arguments) {
  if (const auto* request = find_request(method)) return request->handle(arguments);
  return fail("\"{}\" is not available in this launcher yet", method);
}

std::string request_lane(std::string_view method, const Arguments& arguments) {
  const auto* request = find_request(method);
  if (!request || request->lane.name.empty()) return {};
  std::string lane(request->lane.name);
  // A separator that no lane name holds, so "mods" of profile "a" is never another lane's name.
  if (request->lane.per_first_argument) {
    const auto& first = arguments.read<std::string>(0);
    lane += '\n';
    lane += request->lane.group ? request->lane.group(first) : first;
  }
  return lane;
}

}  // namespace mirn
