#include "api/request.h"
#include "hosting/hosted_servers.h"
#include "hosting/running_servers.h"
#include "hosting/server_start.h"

namespace mirn {
namespace {

Json list_request() { return list_hosted_servers(); }

Result<Json> create_request(const std::string& name, const std::string& type, std::int64_t port, std::int64_t memory_mb,
                            bool eula) {
  return create_hosted_server(name, type, port, memory_mb, eula);
}

void start_request(const std::string& id) { start_server_in_background(id); }

// The records and the start and stop take turns, which are all quick: a start hands its work to a thread.
constexpr Lane kServersLane{"servers"};

}  // namespace

// A server's commands reach its console in the order typed; one that reads nothing holds up only its own.
RequestTable hosting_requests() {
  return {
      {"servers", list_request},
      {"createServer", create_request, kServersLane},
      {"deleteServer", delete_hosted_server, kServersLane},
      {"pinServer", pin_hosted_server, kServersLane},
      {"openServerFolder", open_hosted_server_folder},
      {"startServer", start_request, kServersLane},
      {"stopServer", stop_hosted_server, kServersLane},
      {"serverCommand",
       [](const std::string& id, const std::string& text) { return send_server_command(id, text); },
       {"serverConsole", true}},
      {"serverConsole", server_console_lines},
  };
}

}  // namespace mirn
