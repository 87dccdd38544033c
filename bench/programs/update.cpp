// Two measurements of self-update, each printing one line:
//   bench-update download <url> <sha256> <size> <folder>
//       stages the release beside <folder>/MirnClient as the update check would and prints
//       "{milliseconds} {resident KiB before} {peak resident KiB}"
//   bench-update start
//       runs the first start-up step, which looks for a carried setup in this executable, and prints
//       "{bytes read} {size of this executable}"
// The data folder comes from APPDATA, as for the launcher.

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "base/text.h"
#include "core/files.h"
#include "platform/environment.h"
#include "updater/embedded_setup.h"
#include "updater/update_download.h"

namespace {

using namespace mirn;

/// One counter of a /proc/self file, such as "VmRSS:" of status or "rchar:" of io.
std::string counter(const char* file, std::string_view key) {
  const auto text = read_file(Path(file)).value_or("");
  for (const auto line : split_lines(text)) {
    if (line.starts_with(key)) return std::string(trim(without_suffix(without_prefix(line, key), "kB")));
  }
  return "0";
}

int download(char** argv) {
  const LauncherRelease release{
      .version = "99.0.0", .url = argv[2], .sha256 = argv[3], .size = std::stoull(argv[4]), .notes = {}};
  const auto exe = Path(argv[5]) / "MirnClient";
  const auto idle = counter("/proc/self/status", "VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  const auto staged = download_and_stage(exe, release, true);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  if (!staged) {
    std::fprintf(stderr, "%s\n", staged.error().text.c_str());
    return 1;
  }
  fmt::print("{} {} {}\n", elapsed.count(), idle, counter("/proc/self/status", "VmHWM:"));
  return 0;
}

std::uint64_t bytes_read() { return std::stoull(counter("/proc/self/io", "rchar:")); }

int start() {
  // Reading the counter is itself a read, which is taken off again.
  const auto first = bytes_read();
  const auto before = bytes_read();
  if (run_installed_copy_step()) return 1;
  const auto read = bytes_read() - before - (before - first);
  const auto exe = platform::executable_path();
  auto file = exe ? platform::File::open(*exe, platform::OpenMode::kRead) : Result<platform::File>(Failure(Error{""}));
  fmt::print("{} {}\n", read, file ? file->size().value_or(0) : 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::prepare_process("Quarlix.MirnClient.Bench");
  if (argc == 6 && std::string_view(argv[1]) == "download") return download(argv);
  if (argc == 2 && std::string_view(argv[1]) == "start") return start();
  std::fputs("usage: bench-update download <url> <sha256> <size> <folder> | bench-update start\n", stderr);
  return 2;
}
