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

}  // namespace

RequestTable hosting_requests() {
  return {
      {"servers", list_request},
      {"createServer", create_request},
      {"deleteServer", delete_hosted_server},
      {"pinServer", pin_hosted_server},
      {"openServerFolder", open_hosted_server_folder},
      {"startServer", start_request},
      {"stopServer", stop_hosted_server},
      {"serverCommand", [](const std::string& id, const std::string& text) { return send_server_command(id, text); }},
      {"serverConsole", server_console_lines},
  };
}

}  // namespace mirn
