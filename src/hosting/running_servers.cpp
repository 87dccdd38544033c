/*
 * Keeps one process-wide map of local servers, keyed by id, and the background threads that serve
 * them. An entry is made by register_starting_server, gets its pid and input pipe in
 * follow_server_process, and is erased when the process has ended or the start has failed or been
 * stopped. Two reader threads turn process output into ring lines and page events, and a third
 * waits for the exit. The registry's mutex is not recursive and the emit functions take it
 * themselves, so callers release it before they emit, write or kill.
 */
#include "hosting/running_servers.h"

#include <array>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "core/log.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "hosting/server_console.h"
#include "platform/processes.h"

namespace mirn {
namespace {

constexpr auto kForcedEndAfter = 45s;
constexpr auto kExitWait = 20s;
constexpr auto kExitLook = 250ms;

// Writers of one server take turns here, outside the registry's lock: a server that reads nothing fills the pipe
// and blocks its writer until the process is gone.
struct ServerInput {
  std::mutex writing;
  platform::File pipe;
};

struct RunningServer {
  std::shared_ptr<ServerInput> input;
  ConsoleRing lines;
  std::string state = "starting";
  platform::ProcessId pid = 0;
  CancelToken start_cancel;
};

struct Registry {
  std::mutex mutex;
  std::map<std::string, RunningServer, std::less<>> servers;
};

// The registry is never destroyed, so background threads that still run while the process exits do
// not meet a dead mutex.
Registry& registry() {
  static auto* const instance = new Registry;
  return *instance;
}

// The caller's shared pointer keeps pipe and mutex alive while a write blocks, even when
// wait_server_exit erases the entry meanwhile.
Result<void> write_to(const std::shared_ptr<ServerInput>& input, std::string_view bytes) {
  const std::lock_guard turn(input->writing);
  return input->pipe.write(bytes);
}

void kill_server_after_grace(const std::string& id, platform::ProcessId pid) {
  sleep_for(kForcedEndAfter);
  {
    auto& reg = registry();
    const std::lock_guard lock(reg.mutex);
    const auto found = reg.servers.find(id);
    // The id may have been started anew during the 45 s; the differing pid then keeps the new
    // process from being ended.
    if (found == reg.servers.end() || found->second.pid != pid) return;
  }
  if (const auto killed = platform::kill_process_tree(pid); !killed)
    log_line("could not end the server {}: {}", id, killed.error().text);
}

// The forced end is armed before the write, which may block for as long as the server does not read.
void send_stop(const std::string& id, platform::ProcessId pid, std::shared_ptr<ServerInput> input) {
  // A pid of 0 and a null input mean that the process does not exist yet: nothing is sent here,
  // and follow_server_process calls again once it does.
  if (pid != 0) run_in_background([id, pid] { kill_server_after_grace(id, pid); });
  if (input) run_in_background([input = std::move(input)] { std::ignore = write_to(input, "stop\n"); });
}

void read_server_console(const std::string& id, platform::File pipe) {
  ConsoleLineSplitter splitter([&id](const std::string& line) {
    if (is_server_ready_line(line)) {
      bool changed = false;
      {
        auto& reg = registry();
        const std::lock_guard lock(reg.mutex);
        const auto found = reg.servers.find(id);
        // A stop that came first wins over the ready line.
        if (found != reg.servers.end() && found->second.state == "starting") {
          found->second.state = "running";
          changed = true;
        }
      }
      if (changed) emit_server_state(id);
    }
    emit_server_log(id, line);
  });
  std::array<char, 8192> buffer{};
  while (true) {
    const auto count = pipe.read(buffer);
    // A failed read and the end of the stream both end the loop; finish() then hands on a last
    // line that had no line feed.
    if (!count || *count == 0) break;
    splitter.feed(std::string_view(buffer.data(), *count));
  }
  splitter.finish();
}

// The exit line should come after the server's last words. A child that kept the pipes open would hold the readers
// forever, so they get a moment only.
struct Readers {
  std::mutex mutex;
  std::condition_variable ended;
  // One for each stream that follow_server_process hands to a reader; the two numbers must change
  // together.
  int running = 2;

  void end() {
    const std::lock_guard lock(mutex);
    --running;
    ended.notify_all();
  }
  void wait_a_moment() {
    std::unique_lock lock(mutex);
    ended.wait_for(lock, 2s, [this] { return running == 0; });
  }
};

void wait_server_exit(const std::string& id, const std::shared_ptr<platform::Process>& process,
                      const std::shared_ptr<Readers>& readers) {
  const auto code = process->wait();
  readers->wait_a_moment();
  // The exit line is emitted while the entry still exists, so it reaches the ring too; the state
  // event after the erase carries an empty state.
  emit_server_log(id, server_exit_line(code));
  {
    auto& reg = registry();
    const std::lock_guard lock(reg.mutex);
    reg.servers.erase(id);
  }
  emit_server_state(id);
}

}  // namespace

std::string server_state(std::string_view id) {
  auto& reg = registry();
  const std::lock_guard lock(reg.mutex);
  const auto found = reg.servers.find(id);
  return found == reg.servers.end() ? std::string() : found->second.state;
}

void emit_server_state(const std::string& id) {
  emit_page_event("serverState", Json{{"id", id}, {"state", server_state(id)}});
}

void emit_server_log(const std::string& id, const std::string& line) {
  {
    auto& reg = registry();
    const std::lock_guard lock(reg.mutex);
    if (const auto found = reg.servers.find(id); found != reg.servers.end()) found->second.lines.push(line);
  }
  emit_page_event("serverLog", Json{{"id", id}, {"line", line}});
}

std::optional<CancelToken> register_starting_server(const std::string& id) {
  auto& reg = registry();
  const std::lock_guard lock(reg.mutex);
  // try_emplace leaves an existing entry untouched, so of two simultaneous starts of one id, one
  // gets the token and the other nothing.
  const auto [entry, added] = reg.servers.try_emplace(id);
  if (!added) return std::nullopt;
  return entry->second.start_cancel;
}

Error forget_running_server(const std::string& id, Error error) {
  {
    auto& reg = registry();
    const std::lock_guard lock(reg.mutex);
    // The entry goes first, so the line below reaches the page event but no ring, and the state
    // event reports an empty state.
    reg.servers.erase(id);
  }
  emit_server_log(id, fmt::format("[Launcher] {}", error.text));
  emit_server_state(id);
  return error;
}

void end_stopped_start(const std::string& id) {
  {
    auto& reg = registry();
    const std::lock_guard lock(reg.mutex);
    reg.servers.erase(id);
  }
  emit_server_log(id, server_exit_line(0));
  emit_server_state(id);
}

void follow_server_process(const std::string& id, platform::Subprocess started, const std::string& first_line) {
  const auto pid = started.process->id();
  auto input = std::make_shared<ServerInput>();
  input->pipe = std::move(started.input);
  bool stopped_meanwhile = false;
  {
    auto& reg = registry();
    const std::lock_guard lock(reg.mutex);
    if (const auto found = reg.servers.find(id); found != reg.servers.end()) {
      found->second.pid = pid;
      found->second.input = input;
      // Read under the same lock that publishes pid and input: a stop that came earlier found
      // neither and is carried out below, while a later one finds both and sends for itself.
      stopped_meanwhile = found->second.state == "stopping";
    }
  }
  emit_server_log(id, first_line);
  const auto readers = std::make_shared<Readers>();
  for (auto* stream : {&started.output, &started.error}) {
    run_in_background([id, readers, pipe = std::make_shared<platform::File>(std::move(*stream))] {
      read_server_console(id, std::move(*pipe));
      readers->end();
    });
  }
  run_in_background([id, readers, process = std::move(started.process)] { wait_server_exit(id, process, readers); });
  if (stopped_meanwhile) send_stop(id, pid, std::move(input));
}

void stop_hosted_server(const std::string& id) {
  std::shared_ptr<ServerInput> input;
  platform::ProcessId pid = 0;
  {
    auto& reg = registry();
    const std::lock_guard lock(reg.mutex);
    const auto found = reg.servers.find(id);
    if (found == reg.servers.end()) return;
    found->second.state = "stopping";
    // Before the process exists this is what ends the start; afterwards the stop line and the
    // timer of send_stop do the work.
    found->second.start_cancel.cancel();
    input = found->second.input;
    pid = found->second.pid;
  }
  emit_server_state(id);
  send_stop(id, pid, std::move(input));
}

Result<void> send_server_command(const std::string& id, std::string_view typed) {
  const auto command = server_command_text(typed);
  if (command.empty()) return {};
  const auto input = [&id]() -> std::shared_ptr<ServerInput> {
    auto& reg = registry();
    const std::lock_guard lock(reg.mutex);
    const auto found = reg.servers.find(id);
    return found == reg.servers.end() ? nullptr : found->second.input;
  };
  // The input is also null while a starting server has no process yet. This first look keeps a
  // command that cannot be sent from being echoed.
  if (!input()) return fail("the server is not running");
  emit_server_log(id, fmt::format("> {}", command));
  // The echo precedes the write, which may block; the second look catches a server that ended in
  // between.
  const auto pipe = input();
  if (!pipe) return fail("the server is not running");
  return write_to(pipe, command + "\n");
}

Json server_console_lines(const std::string& id) {
  auto& reg = registry();
  const std::lock_guard lock(reg.mutex);
  const auto found = reg.servers.find(id);
  if (found == reg.servers.end()) return nullptr;
  Json lines = Json::array();
  for (const auto& line : found->second.lines.lines()) lines.push_back(line);
  return lines;
}

bool any_hosted_server() {
  auto& reg = registry();
  const std::lock_guard lock(reg.mutex);
  return !reg.servers.empty();
}

void stop_all_hosted_servers() {
  std::vector<std::string> ids;
  {
    auto& reg = registry();
    const std::lock_guard lock(reg.mutex);
    for (const auto& [id, server] : reg.servers) ids.push_back(id);
  }
  if (ids.empty()) return;
  for (const auto& id : ids) stop_hosted_server(id);
  // All servers share this one wait, and each entry vanishes when wait_server_exit or an ended
  // start erases it.
  poll_until(
      [] {
        auto& reg = registry();
        const std::lock_guard lock(reg.mutex);
        return reg.servers.empty();
      },
      kExitWait, kExitLook);
}

}  // namespace mirn
