#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "core/cancel.h"
#include "platform/subprocess.h"

// The local servers that are starting, running or stopping: one process-wide registry of their states, console
// rings and input pipes, and the threads that follow each process. Any thread may call these. The registry's lock is
// held only for single map operations and never while writing to a server or sending to the page; the settings lock
// may be held while it is taken, never the reverse.

namespace mirn {

/// "starting", "running", "stopping", or empty when the server has no entry.
std::string server_state(std::string_view id);

/// Sends the page event `serverState` with the state of this moment.
void emit_server_state(const std::string& id);
/// Adds the line to the server's ring, when it has an entry, and sends the page event `serverLog`.
void emit_server_log(const std::string& id, const std::string& line);

/// A new entry in state "starting", whose token a stop sets. Nothing when the server has one already.
std::optional<CancelToken> register_starting_server(const std::string& id);
/// Ends a start that failed: removes the entry, puts "[Launcher] {error}" into the console and clears the state.
/// Gives the error back.
Error forget_running_server(const std::string& id, Error error);
/// Ends a start that a stop overtook before the process existed, as a stopped server ends.
void end_stopped_start(const std::string& id);

/// Takes over a started server: its input pipe goes into the entry, `first_line` into its console, two threads read
/// its output and one waits for its end. A stop that came while it started is carried out now.
void follow_server_process(const std::string& id, platform::Subprocess started, const std::string& first_line);

/// Sends "stop" and ends the process tree 45 s later if the same process is still registered. Never waits for the
/// server: a server that reads no input holds up nobody.
void stop_hosted_server(const std::string& id);

/// Fails with "the server is not running", or with the system's text of a failed write.
Result<void> send_server_command(const std::string& id, std::string_view typed);

/// The ring, oldest line first, or null when the server has no entry.
Json server_console_lines(const std::string& id);

/// Whether any server is starting, running or stopping.
bool any_hosted_server();

/// "stop" to every server, then waits until all have ended, at most 20 s. Those still running are left running.
void stop_all_hosted_servers();

}  // namespace mirn
