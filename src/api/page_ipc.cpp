#include "api/page_ipc.h"

#include <limits>

#include "api/lanes.h"
#include "core/action_order.h"
#include "core/diagnostics.h"
#include "core/local_ui.h"
#include "core/log.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "game/registry.h"
#include "launch/launch_request.h"

namespace mirn {
namespace {

Result<void> read_id(const Json& value, IpcCall& call) {
  using Limits = std::numeric_limits<std::int64_t>;
  call.id = TRY(detail::read_integer(value, Limits::min(), Limits::max()));
  return {};
}

Result<void> read_method(const Json& value, IpcCall& call) {
  if (!value.is_string()) return fail("the method is no text");
  call.method = as_text(value);
  return {};
}

Result<IpcCall> read_by_key(const Json::object_t& members) {
  IpcCall call;
  bool has_id = false;
  bool has_method = false;
  bool has_args = false;
  const auto once = [](bool& seen, std::string_view key) -> Result<void> {
    if (seen) return fail("\"{}\" given twice", key);
    seen = true;
    return {};
  };
  for (const auto& [key, value] : members) {
    if (key == "id") {
      TRY(once(has_id, key));
      TRY(read_id(value, call));
    } else if (key == "method") {
      TRY(once(has_method, key));
      TRY(read_method(value, call));
    } else if (key == "args") {
      TRY(once(has_args, key));
      call.args = value;
    }
  }
  if (!has_id || !has_method) return fail("no id or no method");
  return call;
}

Result<IpcCall> read_by_position(const Json::array_t& items) {
  if (items.size() < 2 || items.size() > 3) return fail("{} items, expected 2 or 3", items.size());
  IpcCall call;
  TRY(read_id(items[0], call));
  TRY(read_method(items[1], call));
  if (items.size() == 3) call.args = items[2];
  return call;
}

// Accepted or refused at once, so that a second press of Play cannot start a second launch. A refusal is no fault:
// the page tells it as it is, so it is neither logged nor diagnosed.
void start_launch(const IpcCall& call) {
  const auto request = with_selected_profile(Arguments(call.args).read<LaunchRequest>(0));
  if (auto accepted = accept_launch(request.profile_id); !accepted) {
    emit_page_event("rpc", {{"id", call.id}, {"ok", false}, {"error", accepted.error().text}});
    return;
  }
  // The worker gets the profile that was accepted, even if the selection changes meanwhile.
  auto accepted_call = call;
  accepted_call.args = to_value(request);
  if (!start_page_request(accepted_call)) abandon_launch(request.profile_id);
}

// The launch being prepared sees the stop at its next step, before the worker has even started.
void mark_stop_requested(const IpcCall& call) {
  auto games = lock_game_registry();
  const auto requested = Arguments(call.args).read<std::string>(0);
  const auto profile = requested.empty() ? primary_game_profile(*games) : requested;
  if (auto* record = find_active_game(*games, profile)) {
    record->stop_requested = true;
    record->cancel.cancel();
    record->detail = "Stopping…";
  }
}

}  // namespace

Result<IpcCall> read_ipc_call(std::string_view text) {
  const auto value = TRY(parse_json(text, DuplicateKeys::kKeep));
  if (value.is_object()) return read_by_key(value.get_ref<const Json::object_t&>());
  if (value.is_array()) return read_by_position(value.get_ref<const Json::array_t&>());
  return fail("a message is an object or an array");
}

void handle_page_ipc(std::uint16_t port, std::string_view source_url, std::string_view text) {
  if (!is_local_ui_url(source_url, port)) {
    log_line("ipc refused from {}", source_url);
    return;
  }
  auto call = read_ipc_call(text);
  if (!call) return;
  if (call->method == "uiReady") send_ui_command(WindowCommand{"ready", 0});
  if (call->method == "launch") return start_launch(*call);
  if (call->method == "stopGame") mark_stop_requested(*call);
  std::ignore = start_page_request(*call);
}

bool start_page_request(const IpcCall& call, Dispatcher dispatch, LaneOf lane_of) {
  // A request without a lane gets its own thread, so that a slow one (a download, a game start) holds up nothing
  // else; one with a lane waits for the earlier requests of its lane, so that changes take effect in the order sent.
  // Its number is taken here, on the UI thread, so that requests of different lanes still compare in that order.
  auto run = [call, dispatch, order = next_action_order()] {
    const ActionOrderScope scope(order);
    run_page_request(call, dispatch);
  };
  const auto lane = lane_of(call.method, Arguments(call.args));
  if (lane.empty() ? start_detached(std::move(run)) : run_in_lane(lane, std::move(run))) return true;
  emit_page_event("rpc", page_reply(call, fail("internal error")));
  return false;
}

void run_page_request(const IpcCall& call, Dispatcher dispatch) {
  Reply reply = fail("internal error");
  run_guarded([&] { reply = dispatch(call.method, Arguments(call.args)); });
  emit_page_event("rpc", page_reply(call, reply));
}

Json page_reply(const IpcCall& call, const Reply& reply) {
  if (reply) return {{"id", call.id}, {"ok", true}, {"data", *reply}};
  const auto text = redact_secrets(reply.error().text);
  log_line("rpc {}: {}", call.method, text);
  // The diagnostic matches its rules against the whole text and redacts its own copy.
  return {
      {"id", call.id}, {"ok", false}, {"error", text}, {"diagnostic", to_value(build_diagnostic(reply.error().text))}};
}

}  // namespace mirn
