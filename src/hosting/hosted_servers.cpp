/*
 * Manages the list of local servers in the settings and prepares a folder for each new one.
 * Creating, deleting and pinning change the list and save it under one hold of the settings lock,
 * and release it before `list_hosted_servers` takes it again for the reply. A server's state is
 * not part of its record: it is asked of the running servers whenever a reply is built. The rules
 * for names, ids, ports and properties take no lock and work only on their arguments.
 */
#include "hosting/hosted_servers.h"

#include <algorithm>

#include "base/text.h"
#include "config/config_json.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/paths.h"
#include "hosting/running_servers.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "platform/sockets.h"

namespace mirn {
namespace {

constexpr std::size_t kNameChars = 32;
constexpr std::int64_t kLowestPort = 1024;
constexpr std::int64_t kHighestPort = 65535;
constexpr std::int64_t kLeastMemory = 1024;
constexpr std::int64_t kDefaultMemory = 2048;

Json server_entry(const HostedServer& server) {
  auto entry = hosted_server_to_value(server);
  entry["state"] = server_state(server.id);
  return entry;
}

std::string eula_text() {
  return fmt::format("# accepted in the Quarlix Launcher ({})\neula=true\n", kMinecraftEulaUrl);
}

Result<void> write_server_files(const Path& folder, const HostedServer& server) {
  TRY(replace_file(folder / "eula.txt", eula_text()));
  const auto properties = folder / "server.properties";
  if (is_file(properties)) {
    // An old folder keeps its worlds and settings, but the port is the one the list shows.
    const auto text = TRY(read_file(properties));
    return replace_file(properties, with_server_port(text, server.port));
  }
  // A line feed in the name would end the `motd` line and begin another property, so it becomes a
  // space.
  return replace_file(properties,
                      fmt::format("server-port={}\nmotd={}\n", server.port, replace_all(server.name, "\n", " ")));
}

}  // namespace

Path hosted_server_dir(std::string_view id) { return data_dir() / "servers" / id_as_file_name(id); }

std::optional<HostedServer> find_hosted_server(std::string_view id) {
  const auto settings = lock_settings();
  for (const auto& server : settings->servers) {
    if (server.id == id) return server;
  }
  return std::nullopt;
}

Json list_hosted_servers() {
  Json servers = Json::array();
  {
    const auto settings = lock_settings();
    for (const auto& server : settings->servers) servers.push_back(server_entry(server));
  }
  // The LAN address is looked up after the settings lock is released.
  return Json{{"servers", std::move(servers)}, {"lan", platform::lan_address()}};
}

Result<Json> create_hosted_server(std::string_view name, std::string_view type, std::int64_t port,
                                  std::int64_t memory_mb, bool eula_accepted) {
  auto cut = hosted_server_name(name);
  if (cut.empty()) return fail("please enter a name");
  if (!is_hosted_server_type(type)) return fail("unknown server type");
  if (!eula_accepted) return fail("you have to accept the Minecraft EULA to host a server");
  // A port below 1 asks for a free one and passes here; 80 is refused, 1024 is accepted.
  if (port >= 1 && (port < kLowestPort || port > kHighestPort)) return fail("the port must be between 1024 and 65535");
  {
    // The free port is found under the lock that adds the record, so a restore or another change between the two
    // cannot hand it out twice.
    auto settings = lock_settings();
    if (port < 1) {
      std::vector<std::int64_t> taken;
      for (const auto& server : settings->servers) taken.push_back(server.port);
      port = first_free_server_port(taken);
      // The search counts upwards without a limit, so its result needs the range check too.
      if (port < kLowestPort || port > kHighestPort) return fail("the port must be between 1024 and 65535");
    }
    HostedServer server;
    // The id is made from the name before the next line moves the name away.
    server.id = new_hosted_server_id(cut, settings->servers);
    server.name = std::move(cut);
    server.type = type;
    server.mc_version = kHostedServerVersion;
    server.port = port;
    // Too little memory gives the default, not the minimum: 512 becomes 2048, while 1024 stays.
    server.memory_mb = memory_mb < kLeastMemory ? kDefaultMemory : memory_mb;
    server.created = unix_time_ms();
    const auto folder = hosted_server_dir(server.id);
    // Folder and files come before the record, so a failure in either leaves the list as it was.
    TRY(create_directories(folder));
    TRY(write_server_files(folder, server));
    settings->servers.push_back(std::move(server));
    TRY(save_config(*settings));
  }
  return list_hosted_servers();
}

Result<Json> delete_hosted_server(const std::string& id) {
  {
    // A start finds the record and registers under this lock too: it is seen here, or it finds no record.
    auto settings = lock_settings();
    // An empty state means that the server is not running.
    if (!server_state(id).empty()) return fail("stop the server first");
    if (std::erase_if(settings->servers, [&id](const HostedServer& server) { return server.id == id; }) == 0)
      return fail("unknown server");
    TRY(save_config(*settings));
  }
  return list_hosted_servers();
}

Result<Json> pin_hosted_server(const std::string& id, bool pinned) {
  {
    auto settings = lock_settings();
    const auto found = std::ranges::find(settings->servers, id, &HostedServer::id);
    // An unknown id is no error: nothing is saved and the reply is the unchanged list.
    if (found != settings->servers.end()) {
      found->pinned = pinned;
      TRY(save_config(*settings));
    }
  }
  return list_hosted_servers();
}

Result<void> open_hosted_server_folder(const std::string& id) {
  if (!find_hosted_server(id)) return fail("unknown server");
  const auto folder = hosted_server_dir(id);
  // Brings back a folder that has gone missing. A failure here is passed over, and the caller gets
  // the result of opening the folder.
  std::ignore = create_directories(folder);
  return platform::open_in_explorer(folder);
}

std::string hosted_server_name(std::string_view typed) { return std::string(first_chars(trim(typed), kNameChars)); }

bool is_hosted_server_type(std::string_view type) { return type == "vanilla" || type == "paper" || type == "fabric"; }

std::int64_t first_free_server_port(const std::vector<std::int64_t>& taken) {
  // With 25565 and 25567 taken this gives 25566. Only the given list counts, not what else on the
  // machine uses a port.
  std::int64_t port = 25565;
  while (std::ranges::find(taken, port) != taken.end()) ++port;
  return port;
}

// Looks at the records, not at the disk, so a new server can get the id of a deleted one and with
// it the folder left behind.
std::string new_hosted_server_id(std::string_view name, const std::vector<HostedServer>& servers) {
  const auto base = to_lower_ascii(sanitize_id(name));
  const auto taken = [&servers](const std::string& id) {
    return std::ranges::find(servers, id, &HostedServer::id) != servers.end();
  };
  auto id = base;
  // Counting starts at 2 because the plain id is the first: with "smp" and "smp-2" taken, the
  // result is "smp-3".
  for (int n = 2; taken(id); ++n) id = fmt::format("{}-{}", base, n);
  return id;
}

std::string with_server_port(std::string_view properties, std::int64_t port) {
  const auto line = fmt::format("server-port={}", port);
  std::string result;
  bool set = false;
  for (const auto piece : split_lines(properties)) {
    if (trim_start(piece).starts_with("server-port")) {
      // The prefix test above also lets longer keys through, so the whole key is compared:
      // "server-port = 1" and "server-port:1" match, "server-port-x=1" does not. Without a
      // separator the whole line is the key.
      const auto key = trim(piece.substr(0, piece.find_first_of("=:")));
      if (key == "server-port") {
        // The first port line is replaced where it stands and later ones are dropped, so exactly
        // one remains.
        if (!set) result += line + "\n";
        set = true;
        continue;
      }
    }
    result.append(piece).append("\n");
  }
  return set ? result : line + "\n" + result;
}

}  // namespace mirn
