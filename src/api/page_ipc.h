#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "api/dispatcher.h"
#include "api/request.h"

namespace mirn {

/// One request as the page posts it. The id is the page's own and comes back in the reply.
struct IpcCall {
  std::int64_t id = 0;
  std::string method;
  Json args;  ///< As posted, repeated keys included, so that record readers can refuse them.
};

/// Exactly one JSON value: an object with "id" and "method" (and "args"), or an array of them in that order.
Result<IpcCall> read_ipc_call(std::string_view text);

/// The handler of every message that the main window's page posts. UI thread; never fails towards its caller.
/// Messages from documents other than the UI server's, and messages that do not read, get no reply.
void handle_page_ipc(std::uint16_t port, std::string_view source_url, std::string_view text);

using Dispatcher = Reply (*)(std::string_view method, const Arguments& arguments);
using LaneOf = std::string (*)(std::string_view method, const Arguments& arguments);

/// Runs the request on a thread of its own, or behind the earlier requests of its lane (`run_in_lane`), so its
/// reply follows theirs too, with its `action_order` taken at the call. UI thread, whose order of calls is the order
/// of a lane and of the actions. False when no thread could be
/// started: the page has heard "internal error" then.
bool start_page_request(const IpcCall& call, Dispatcher dispatch = dispatch_request, LaneOf lane_of = request_lane);

/// The body of a request's own thread: dispatches and sends the `rpc` reply event. An exception that escapes the
/// handler goes to the failure hook, and the page hears "internal error".
void run_page_request(const IpcCall& call, Dispatcher dispatch = dispatch_request);

/// The data of the `rpc` event. An error is logged here, as "rpc {method}: {redacted text}".
Json page_reply(const IpcCall& call, const Reply& reply);

}  // namespace mirn
