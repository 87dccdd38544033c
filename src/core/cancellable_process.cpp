#include "core/cancellable_process.h"

#include "core/cancel.h"
#include "core/files.h"
#include "core/threads.h"
#include "platform/processes.h"

namespace mirn {
namespace {

constexpr auto kPollInterval = 50ms;

/// Reads the pipe to its end on a thread of its own, so that a program with much output never blocks on a full pipe.
/// A read error ends the reading quietly.
Result<std::jthread> start_reader(platform::File pipe, std::string& bytes) {
  return start_thread([pipe = std::make_shared<platform::File>(std::move(pipe)), &bytes] {
    std::ignore = read_chunks(*pipe, [&](std::string_view chunk) {
      bytes += chunk;
      return Result<void>();
    });
  });
}

void end_tree(platform::Process& process) {
  std::ignore = platform::kill_process_tree(process.id());
  std::ignore = process.terminate();
}

}  // namespace

Result<ProcessOutput> run_cancellable(platform::Command command) {
  TRY(check_cancelled());
  command.output = platform::Stream::kPipe;
  command.error = platform::Stream::kPipe;
  auto child = TRY(platform::spawn(command));
  auto& process = *child.process;

  ProcessOutput output;
  auto stdout_reader = start_reader(std::move(child.output), output.stdout_bytes);
  auto stderr_reader =
      stdout_reader ? start_reader(std::move(child.error), output.stderr_bytes) : Result<std::jthread>();
  if (!stdout_reader || !stderr_reader) {
    end_tree(process);
    process.wait();
    return Failure((stdout_reader ? stderr_reader : stdout_reader).error());
  }

  while (true) {
    if (!check_cancelled()) {
      end_tree(process);
      process.wait();
      break;
    }
    if (const auto code = process.wait_for(kPollInterval)) {
      output.exit_code = *code;
      break;
    }
  }
  // The readers end once every holder of the pipes' other ends has gone, grandchildren included.
  stdout_reader->join();
  stderr_reader->join();
  TRY(check_cancelled());
  return output;
}

}  // namespace mirn
