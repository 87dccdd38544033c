#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/environment.h"
#include "platform/files.h"

namespace mirn::platform {

enum class Stream { kNull, kPipe };
enum class Priority { kNormal, kBelowNormal, kAboveNormal, kIdle };

enum class JobMode {
  kNone,
  kOutlivesLauncher,  ///< The process and its descendants can be ended together, and otherwise live on.
  kEndsWithLauncher,  ///< They also end when the last `Job` share goes, or the launcher is killed.
};

struct Command {
  Path program;  ///< A full path: the search path is never used.
  std::vector<std::string> arguments;
  /// Appended to the Windows command line as it stands, for tools with quoting rules of their own.
  std::string unquoted_arguments;
  Path directory;                                                ///< Empty: the launcher's own.
  std::vector<std::pair<std::string, std::string>> environment;  ///< On top of the launcher's own.
  Stream input = Stream::kNull;
  Stream output = Stream::kNull;
  Stream error = Stream::kNull;
  Priority priority = Priority::kNormal;
  JobMode job = JobMode::kNone;
  bool show_console = false;  ///< Windows: a console program gets a window of its own.
};

/// A process with all its descendants: a job object, or a process group. Any thread may use it.
class Job {
 public:
  virtual ~Job() = default;
  virtual Result<void> terminate() = 0;
};

/// A running or ended process, safe from the reuse of its id. Any thread may use it; dropping it ends nothing.
class Process {
 public:
  virtual ~Process() = default;

  virtual ProcessId id() const = 0;
  /// The exit code, or nothing while it still runs after `timeout`. On Linux a signal gives 128 plus its number,
  /// and a process that is not our child gives 0.
  virtual std::optional<std::uint32_t> wait_for(std::chrono::milliseconds timeout) = 0;
  /// The exit code once it has ended, or the system's error when waiting itself failed.
  virtual Result<std::uint32_t> wait_for_exit() = 0;
  /// For callers that only tell success from failure: a failed wait counts as exit code 1.
  std::uint32_t wait() { return wait_for_exit().value_or(1); }
  /// Ends this process alone; on Windows with exit code 1.
  virtual Result<void> terminate() = 0;

  bool is_running() { return !wait_for(std::chrono::milliseconds(0)); }
};

struct Subprocess {
  std::shared_ptr<Process> process;
  std::shared_ptr<Job> job;  ///< Null with `JobMode::kNone`.
  File input;                ///< Each is open where the command asked for a pipe.
  File output;
  File error;
};

/// The one function that starts a process. The child gets no handle but its three streams, and is inside its job
/// before it runs. Fails with the system's text, or "could not protect the game process group: ..." for the job.
Result<Subprocess> spawn(const Command& command);

/// Any process of this user, to watch or end it.
Result<std::shared_ptr<Process>> open_process(ProcessId id);

}  // namespace mirn::platform
