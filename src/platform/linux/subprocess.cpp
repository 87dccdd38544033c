#include "platform/subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/linux/os_error.h"
#include "platform/processes.h"

extern char** environ;

namespace mirn::platform {
namespace {

using namespace std::chrono_literals;

int descriptor(const Handle& handle) { return static_cast<int>(handle.value()); }

int open_pidfd(pid_t id) { return static_cast<int>(syscall(SYS_pidfd_open, id, 0)); }

std::uint32_t exit_code_of(int status) {
  if (WIFSIGNALED(status)) return 128 + static_cast<std::uint32_t>(WTERMSIG(status));
  return static_cast<std::uint32_t>(WEXITSTATUS(status));
}

/// Waits until the descriptor is readable or the time is up; false on time-out.
bool wait_readable(int fd, std::chrono::milliseconds timeout) {
  pollfd entry{fd, POLLIN, 0};
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    const int result = poll(&entry, 1, static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 1 << 30)));
    if (result > 0) return true;
    if (result == 0 && left <= 0ms) return false;
    if (result < 0 && errno != EINTR) return true;
  }
}

/// A child of ours and, once somebody has reaped it, its exit code. Until then its id cannot be reused.
struct Child {
  explicit Child(pid_t child_id) : id(child_id) {}

  /// The exit code once the child has ended; reaps it then.
  std::optional<std::uint32_t> reap() {
    const std::lock_guard lock(mutex);
    if (exit_code) return exit_code;
    int status = 0;
    const pid_t result = retry_interrupted([&] { return waitpid(id, &status, WNOHANG); });
    if (result == id) exit_code = exit_code_of(status);
    // Somebody reaped it behind our back (a handler that ignores SIGCHLD): it has ended all the same.
    if (result < 0 && errno == ECHILD) exit_code = 0;
    return exit_code;
  }

  const pid_t id;
  std::mutex mutex;
  std::optional<std::uint32_t> exit_code;
};

// Every child is forked on this thread, which lasts as long as the launcher: PR_SET_PDEATHSIG fires when the
// thread that forked ends, not the process, so a helper started by a short-lived worker would die with the worker.
// The thread also reaps every child within a second of its end, whether or not anybody waits for it: a console
// window that closes by itself while its game runs would otherwise stay a zombie for as long as the game.
class LastingThread {
 public:
  static LastingThread& get() {
    static auto& thread = *new LastingThread;
    return thread;
  }

  Result<void> run(const std::function<void()>& task) {
    std::unique_lock lock(mutex_);
    if (!started_) {
      try {
        std::thread(&LastingThread::loop, this).detach();
      } catch (const std::system_error& error) {
        return fail("{} (os error {})", error.what(), error.code().value());
      }
      started_ = true;
    }
    bool done = false;
    tasks_.push_back([&] {
      task();
      const std::lock_guard finished(mutex_);
      done = true;
      done_.notify_all();
    });
    woken_.notify_all();
    done_.wait(lock, [&] { return done; });
    return {};
  }

  void reap_when_ended(std::shared_ptr<Child> child) {
    const std::lock_guard lock(mutex_);
    children_.push_back(std::move(child));
  }

 private:
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      woken_.wait_for(lock, 1s, [&] { return !tasks_.empty(); });
      std::erase_if(children_, [](const std::shared_ptr<Child>& child) { return child->reap().has_value(); });
      while (!tasks_.empty()) {
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        lock.lock();
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable woken_;
  std::condition_variable done_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::shared_ptr<Child>> children_;
  bool started_ = false;
};

/// A process that the kernel names by a descriptor where it can, so that a reused id never reaches a stranger.
class LinuxProcess final : public Process {
 public:
  /// A child of ours, which the lasting thread reaps too.
  LinuxProcess(std::shared_ptr<Child> child, Handle pidfd)
      : id_(child->id), pidfd_(std::move(pidfd)), child_(std::move(child)), start_(0) {
    LastingThread::get().reap_when_ended(child_);
  }
  /// Another process of this user, which began as the `start`th.
  LinuxProcess(pid_t id, Handle pidfd, std::uint64_t start) : id_(id), pidfd_(std::move(pidfd)), start_(start) {}

  ProcessId id() const override { return static_cast<ProcessId>(id_); }

  std::optional<std::uint32_t> wait_for(std::chrono::milliseconds timeout) override {
    if (auto code = known_exit_code()) return code;
    if (pidfd_) {
      if (!wait_readable(descriptor(pidfd_), timeout)) return std::nullopt;
      return child_ ? child_->reap() : ended_with(0);
    }
    // Without descriptors for processes: poll.
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (auto code = child_ ? child_->reap() : stranger_exit()) return code;
      if (std::chrono::steady_clock::now() >= end) return std::nullopt;
      std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(10ms, timeout));
    }
  }

  Result<std::uint32_t> wait_for_exit() override {
    for (;;) {
      if (auto code = wait_for(1h)) return *code;
    }
  }

  Result<void> terminate() override {
    if (known_exit_code()) return {};
    int result = 0;
    if (pidfd_) {
      result = static_cast<int>(syscall(SYS_pidfd_send_signal, descriptor(pidfd_), SIGKILL, nullptr, 0));
    } else if (child_) {
      // An unreaped child keeps its id, and nobody reaps it while its lock is held.
      const std::lock_guard lock(child_->mutex);
      if (!child_->exit_code) result = kill(id_, SIGKILL);
    } else if (!stranger_exit()) {
      // A stranger's id was checked just now, which is the best this system allows.
      result = kill(id_, SIGKILL);
    }
    if (result != 0 && errno != ESRCH) return os_failure();
    return {};
  }

 private:
  std::optional<std::uint32_t> known_exit_code() {
    if (child_) {
      const std::lock_guard lock(child_->mutex);
      return child_->exit_code;
    }
    const std::lock_guard lock(mutex_);
    return exit_code_;
  }

  std::optional<std::uint32_t> ended_with(std::uint32_t code) {
    const std::lock_guard lock(mutex_);
    if (!exit_code_) exit_code_ = code;
    return exit_code_;
  }

  std::optional<std::uint32_t> stranger_exit() {
    const auto order = process_creation_order(static_cast<ProcessId>(id_));
    if (order && *order == start_) return std::nullopt;
    return ended_with(0);
  }

  const pid_t id_;
  const Handle pidfd_;
  const std::shared_ptr<Child> child_;  ///< Null for a stranger.
  const std::uint64_t start_;
  std::mutex mutex_;  ///< A stranger's end, as far as it is known.
  std::optional<std::uint32_t> exit_code_;
};

// A job that ends with the launcher has a guardian: a shell inside the group that waits for the other end of a
// pipe to close, which happens when the last share goes or when the launcher dies in any way, and then ends the
// group. As a member it also keeps the group's id from being reused while it lasts. A fork of the launcher could
// do the same without a program, but would keep a copy of every page that the launcher changes afterwards.
class ProcessGroup final : public Job {
 public:
  ProcessGroup(pid_t group, Handle guard) : group_(group), guard_(std::move(guard)) {}

  ~ProcessGroup() override {
    if (guard_) std::ignore = terminate();
  }

  Result<void> terminate() override {
    if (killpg(group_, SIGKILL) != 0 && errno != ESRCH) return os_failure();
    return {};
  }

 private:
  const pid_t group_;
  const Handle guard_;
};

int nice_value(Priority priority) {
  switch (priority) {
    case Priority::kNormal:
      return 0;
    case Priority::kBelowNormal:
      return 5;
    case Priority::kAboveNormal:
      return -5;
    case Priority::kIdle:
      return 19;
  }
  return 0;
}

std::vector<std::string> environment_of(const Command& command) {
  std::map<std::string, std::string, std::less<>> variables;
  std::vector<std::string> order;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text = *entry;
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string name(text.substr(0, equals));
    if (variables.emplace(name, text.substr(equals + 1)).second) order.push_back(name);
  }
  for (const auto& [name, value] : command.environment) {
    if (variables.insert_or_assign(name, value).second) order.push_back(name);
  }
  std::vector<std::string> lines;
  lines.reserve(order.size());
  for (const auto& name : order) lines.push_back(name + '=' + variables.find(name)->second);
  return lines;
}

std::vector<std::string> arguments_of(const Command& command) {
  std::vector<std::string> arguments{command.program.text()};
  arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
  // These follow Windows' quoting rules; here they can only be split at blanks.
  std::string piece;
  for (const char c : command.unquoted_arguments + ' ') {
    if (c != ' ' && c != '\t') {
      piece += c;
    } else if (!piece.empty()) {
      arguments.push_back(std::exchange(piece, {}));
    }
  }
  return arguments;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

struct Pipe {
  Handle read;
  Handle write;
};

// A launcher started with a closed standard stream gets such a low number for a new descriptor, and the child's
// dup2 onto the same number would neither move it nor clear its close-on-exec flag.
Result<Handle> above_standard_streams(Handle handle) {
  if (!handle) return os_failure();
  if (descriptor(handle) > 2) return handle;
  const int moved = fcntl(descriptor(handle), F_DUPFD_CLOEXEC, 3);
  if (moved < 0) return os_failure();
  return Handle(moved);
}

Result<Pipe> make_pipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return os_failure();
  Handle read(ends[0]);
  Handle write(ends[1]);
  auto read_end = TRY(above_standard_streams(std::move(read)));
  return Pipe{std::move(read_end), TRY(above_standard_streams(std::move(write)))};
}

// What the child reports through its status pipe when it cannot run the program.
enum class Stage : int { kGroup, kStart };
struct ChildFailure {
  Stage stage;
  int code;
};

struct Plan {
  const char* program;
  const char* directory;
  char** arguments;
  char** environment;
  int streams[3];
  int status;
  pid_t group;  ///< -1 for the launcher's, 0 for a new one, or the one to join.
  bool death_signal;
  pid_t parent;
  int nice;
};

[[noreturn]] void report_from_child(int status, Stage stage) {
  const ChildFailure failure{stage, errno};
  std::ignore = write(status, &failure, sizeof failure);
  _exit(127);
}

/// Closes every descriptor from `first` on but `kept`, which lies above `first`.
void close_other_descriptors(int first, int kept) {
  // Any thread may have opened a descriptor without CLOEXEC; the child gets its three streams and nothing else.
  if (syscall(SYS_close_range, first, kept - 1, 0) == 0 && syscall(SYS_close_range, kept + 1, ~0U, 0) == 0) return;
  const int last = static_cast<int>(sysconf(_SC_OPEN_MAX));
  for (int fd = first; fd < last; ++fd) {
    if (fd != kept) close(fd);
  }
}

// Between fork and exec only calls that are safe after a fork in a threaded program.
[[noreturn]] void run_child(const Plan& plan) {
  sigset_t all;
  sigemptyset(&all);
  pthread_sigmask(SIG_SETMASK, &all, nullptr);
  signal(SIGPIPE, SIG_DFL);
  if (plan.group >= 0 && setpgid(0, plan.group) != 0) report_from_child(plan.status, Stage::kGroup);
  if (plan.death_signal) {
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) report_from_child(plan.status, Stage::kGroup);
    if (getppid() != plan.parent) _exit(127);
  }
  for (int stream = 0; stream < 3; ++stream) {
    if (dup2(plan.streams[stream], stream) < 0) report_from_child(plan.status, Stage::kStart);
  }
  close_other_descriptors(3, plan.status);
  if (plan.directory && chdir(plan.directory) != 0) report_from_child(plan.status, Stage::kStart);
  if (plan.nice != 0) std::ignore = setpriority(PRIO_PROCESS, 0, plan.nice);
  execve(plan.program, plan.arguments, plan.environment);
  report_from_child(plan.status, Stage::kStart);
}

struct Forked {
  pid_t child = -1;
  pid_t guardian = -1;
  int error = 0;
};

/// Forks the child and, where given, its guardian, which learns the group in `group_text`.
Result<Forked> fork_children(const Plan& plan, Plan* guardian, std::span<char> group_text) {
  Forked forked;
  TRY(LastingThread::get().run([&] {
    forked.child = fork();
    if (forked.child < 0) forked.error = errno;
    if (forked.child == 0) run_child(plan);
    if (forked.child < 0) return;
    // Also here, so that the group exists before anyone may signal it.
    if (plan.group == 0) setpgid(forked.child, forked.child);
    if (!guardian) return;
    *fmt::format_to_n(group_text.data(), group_text.size() - 1, "{}", forked.child).out = '\0';
    guardian->group = forked.child;
    forked.guardian = fork();
    if (forked.guardian < 0) forked.error = errno;
    if (forked.guardian == 0) run_child(*guardian);
  }));
  if (forked.child < 0) return os_failure(forked.error);
  return forked;
}

/// What the child or the guardian reported through its status pipe, if anything.
std::optional<ChildFailure> failure_from(Pipe& status) {
  status.write.close();
  ChildFailure failure{};
  const auto received = retry_interrupted([&] { return read(descriptor(status.read), &failure, sizeof failure); });
  if (received != static_cast<ssize_t>(sizeof failure)) return std::nullopt;
  return failure;
}

Result<Handle> null_device() { return above_standard_streams(Handle(open("/dev/null", O_RDWR | O_CLOEXEC))); }

}  // namespace

Result<Subprocess> spawn(const Command& command) {
  auto texts = arguments_of(command);
  auto variables = environment_of(command);
  auto arguments = pointers_to(texts);
  auto environment = pointers_to(variables);

  const auto null = TRY(null_device());
  Subprocess subprocess;
  std::vector<Handle> child_ends;
  Plan plan{
      .program = command.program.text().c_str(),
      .directory = command.directory.empty() ? nullptr : command.directory.text().c_str(),
      .arguments = arguments.data(),
      .environment = environment.data(),
      .group = command.job == JobMode::kNone ? -1 : 0,
      .death_signal = command.job == JobMode::kEndsWithLauncher,
      .parent = getpid(),
      .nice = nice_value(command.priority),
  };
  const std::array<std::pair<Stream, File*>, 3> streams{
      {{command.input, &subprocess.input}, {command.output, &subprocess.output}, {command.error, &subprocess.error}}};
  for (int index = 0; index < 3; ++index) {
    const auto [kind, parent_end] = streams[static_cast<std::size_t>(index)];
    plan.streams[index] = descriptor(null);
    if (kind != Stream::kPipe) continue;
    auto pipe = TRY(make_pipe());
    auto& child_end = index == 0 ? pipe.read : pipe.write;
    plan.streams[index] = descriptor(child_end);
    *parent_end = File(std::move(index == 0 ? pipe.write : pipe.read));
    child_ends.push_back(std::move(child_end));
  }
  auto status = TRY(make_pipe());
  plan.status = descriptor(status.write);

  // The shell's "read" and "kill" are built in, so it needs no search path. Debian's shell takes no "--" there.
  std::array<char, 16> group_text{};
  std::array<char*, 6> guardian_arguments{
      const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>("read -r _; kill -9 -\"$1\""),
      const_cast<char*>("sh"), group_text.data(),       nullptr};
  std::array<char*, 1> no_environment{nullptr};
  std::optional<Pipe> guard;
  std::optional<Pipe> guardian_status;
  std::optional<Plan> guardian;
  if (command.job == JobMode::kEndsWithLauncher) {
    const auto protection = prefixed("could not protect the game process group: ");
    guard = TRY(make_pipe().map_error(protection));
    guardian_status = TRY(make_pipe().map_error(protection));
    guardian = Plan{
        .program = "/bin/sh",
        .directory = "/",
        .arguments = guardian_arguments.data(),
        .environment = no_environment.data(),
        .streams = {descriptor(guard->read), descriptor(null), descriptor(null)},
        .status = descriptor(guardian_status->write),
        .parent = plan.parent,
    };
  }

  const auto forked = TRY(fork_children(plan, guardian ? &*guardian : nullptr, group_text));
  const pid_t child = forked.child;
  child_ends.clear();
  if (guard) guard->read.close();
  if (forked.guardian > 0) LastingThread::get().reap_when_ended(std::make_shared<Child>(forked.guardian));

  auto failure = failure_from(status);
  if (!failure && guardian) {
    failure = forked.guardian < 0 ? ChildFailure{Stage::kGroup, forked.error} : failure_from(*guardian_status);
    if (failure) failure->stage = Stage::kGroup;
  }
  if (failure) {
    if (command.job != JobMode::kNone) killpg(child, SIGKILL);
    kill(child, SIGKILL);
    retry_interrupted([&] { return waitpid(child, nullptr, 0); });
    if (failure->stage == Stage::kGroup) {
      return fail("could not protect the game process group: {}", os_error(failure->code));
    }
    return os_failure(failure->code);
  }

  // The child is ours and not reaped, so its id cannot have been reused yet.
  Handle pidfd(open_pidfd(child));
  subprocess.process = std::make_shared<LinuxProcess>(std::make_shared<Child>(child), std::move(pidfd));
  if (command.job != JobMode::kNone) {
    subprocess.job = std::make_shared<ProcessGroup>(child, guard ? std::move(guard->write) : Handle());
  }
  return subprocess;
}

Result<std::shared_ptr<Process>> open_process(ProcessId id) {
  const auto pid = static_cast<pid_t>(id);
  if (pid <= 0) return os_failure(ESRCH);
  Handle pidfd(open_pidfd(pid));
  if (!pidfd && errno != ENOSYS) return os_failure();
  const auto start = TRY(process_creation_order(id));
  return std::shared_ptr<Process>(std::make_shared<LinuxProcess>(pid, std::move(pidfd), start));
}

}  // namespace mirn::platform
