// A small program that the tests start in place of real tools. Its commands run in order:
//   args ...            prints {"arguments": [...]} with everything after "args", and stops reading commands
//   env NAME            prints {"env": value} or {"env": null}
//   cwd                 prints {"cwd": folder}
//   echo                copies the input to the output until the input ends
//   noise BYTES         writes that many bytes to the output and as many to the error stream
//   tree DEPTH          prints {"pid": id}, starts a copy of itself with "tree DEPTH-1" (none at 0) whose output
//                       it passes on, and then waits for ever
//   fault KIND          reports through the fault handler after "abort", "null" (a write near address 0)
//                       or "overflow" (of the stack); "unhandled" writes near address 0 with no handler installed
//   helper              starts "tree 1" as a helper that ends with this program, from a thread that ends at once,
//                       passes on its output, and then waits for ever
//   mutex NAME          holds the named mutex, prints {"existed": flag}, and then waits for ever
//   sleep MS            waits
//   exit CODE           ends with that code
//   -version            ends with 0, as a tool does that answers it; with 1 when a file "broken" lies beside it
// The command line comes from the platform layer, which gives UTF-8 on every system.

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "platform/environment.h"
#include "platform/faults.h"
#include "platform/named_mutex.h"
#include "platform/subprocess.h"

namespace {

using namespace mirn;

void print(const Json& line) {
  const auto text = to_json_text(line) + '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void echo() {
  std::vector<char> buffer(64 * 1024);
  while (const auto count = std::fread(buffer.data(), 1, buffer.size(), stdin)) {
    std::fwrite(buffer.data(), 1, count, stdout);
    std::fflush(stdout);
  }
}

void noise(std::size_t bytes) {
  const std::string out(bytes, 'o');
  const std::string err(bytes, 'e');
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  std::fflush(nullptr);
}

void report_fault(std::string_view description) {
  // Unsafe in general, since stdio locks; this program has only the one thread. Nothing is allocated here.
  std::fputs("fault: ", stdout);
  std::fwrite(description.data(), 1, description.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

volatile bool keep_recursing = true;
volatile std::uintptr_t unmapped_address = 0;

int recurse(int depth) {
  std::array<volatile char, 1024> frame{};
  frame[0] = static_cast<char>(depth);
  return keep_recursing ? recurse(depth + 1) + frame[0] : 0;
}

void fault(const std::string& kind) {
  // The output's buffer is there before the handler's first write, which would otherwise allocate it.
  static std::array<char, BUFSIZ> buffer;
  std::setvbuf(stdout, buffer.data(), _IOFBF, buffer.size());
  if (kind != "unhandled") platform::on_fatal_fault(report_fault);
  if (kind == "abort") std::abort();
  // Just above null, which the sanitizers would catch before the system does.
  if (kind == "null" || kind == "unhandled") *reinterpret_cast<volatile int*>(unmapped_address + 16) = 1;
  if (kind == "overflow") std::exit(recurse(0));
}

[[noreturn]] void wait_for_ever() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

[[noreturn]] void relay(platform::File& output) {
  std::array<char, 4096> buffer;
  while (const auto count = output.read(buffer).value_or(0)) {
    std::fwrite(buffer.data(), 1, count, stdout);
    std::fflush(stdout);
  }
  wait_for_ever();
}

[[noreturn]] void tree(int depth) {
  print({{"pid", platform::current_process_id()}});
  if (depth <= 0) wait_for_ever();
  auto program = platform::executable_path();
  if (!program) wait_for_ever();
  auto started = platform::spawn(platform::Command{
      .program = *program,
      .arguments = {"tree", std::to_string(depth - 1)},
      .output = platform::Stream::kPipe,
  });
  if (!started) {
    print({{"error", started.error().text}});
    wait_for_ever();
  }
  relay(started->output);
}

[[noreturn]] void helper() {
  Result<platform::Subprocess> started = fail("not started");
  std::thread([&] {
    started = platform::spawn(platform::Command{
        .program = platform::executable_path().value_or(Path()),
        .arguments = {"tree", "1"},
        .output = platform::Stream::kPipe,
        .job = platform::JobMode::kEndsWithLauncher,
    });
  }).join();
  if (!started) print({{"error", started.error().text}});
  if (!started) wait_for_ever();
  relay(started->output);
}

}  // namespace

#ifdef __SANITIZE_THREAD__
// The crash is the point: it goes to the handler under test, or to the system, as in any other build, rather than
// into a report that would fail the sanitised run.
extern "C" const char* __tsan_default_options() { return "handle_segv=0"; }  // NOLINT(bugprone-reserved-identifier)
#endif

int main() {
  platform::prepare_process("Quarlix.MirnClient.TestChild");
  const auto& line = platform::command_line();
  for (std::size_t at = 1; at < line.size(); ++at) {
    const auto& command = line[at];
    const auto next = [&] { return at + 1 < line.size() ? line[++at] : std::string(); };
    if (command == "args") {
      print({{"arguments", std::vector<std::string>(line.begin() + static_cast<std::ptrdiff_t>(at) + 1, line.end())}});
      break;
    } else if (command == "env") {
      const auto value = platform::environment_variable(next());
      print({{"env", value ? Json(*value) : Json()}});
    } else if (command == "cwd") {
      const auto folder = std::filesystem::current_path().u8string();
      print({{"cwd", std::string(folder.begin(), folder.end())}});
    } else if (command == "echo") {
      echo();
    } else if (command == "noise") {
      noise(std::stoul(next()));
    } else if (command == "tree") {
      tree(std::stoi(next()));
    } else if (command == "fault") {
      fault(next());
    } else if (command == "helper") {
      helper();
    } else if (command == "mutex") {
      const platform::NamedMutex mutex(next());
      print({{"existed", mutex.existed()}});
      wait_for_ever();
    } else if (command == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stoll(next())));
    } else if (command == "-version") {
      const auto self = std::filesystem::u8path(line[0]);
      return std::filesystem::exists(self.parent_path() / "broken") ? 1 : 0;
    } else if (command == "exit") {
      std::fflush(nullptr);
      platform::exit_process(std::stoi(next()));
    } else {
      std::fprintf(stderr, "unknown command %s\n", command.c_str());
      return 2;
    }
  }
  std::fflush(nullptr);
  return 0;
}
