// Downloads a list of files with the launcher's parallel downloader and prints "{milliseconds} {peak KiB}".
// Arguments: the task file (lines of url, relative path, SHA-1 and size, separated by tabs), the target folder and
// the number of workers. The data folder comes from APPDATA, as for the launcher.

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "core/files.h"
#include "net/download.h"
#include "platform/environment.h"

namespace {

using namespace mirn;

/// The largest resident size of this process so far.
std::string peak_kib() {
  const auto status = read_file(Path("/proc/self/status")).value_or("");
  for (const auto line : split_lines(status)) {
    if (line.starts_with("VmHWM:")) return std::string(trim(without_suffix(without_prefix(line, "VmHWM:"), "kB")));
  }
  return "0";
}

}  // namespace

int main(int argc, char** argv) {
  platform::prepare_process("Quarlix.MirnClient.Bench");
  if (argc != 4) {
    std::fputs("usage: bench-downloads <task file> <target folder> <workers>\n", stderr);
    return 2;
  }
  const auto list = read_file(Path(argv[1]));
  if (!list) {
    std::fprintf(stderr, "%s\n", list.error().text.c_str());
    return 1;
  }
  const Path target(argv[2]);
  std::vector<DownloadTask> tasks;
  for (const auto line : split_lines(*list)) {
    const auto fields = split(line, '\t');
    if (fields.size() != 4) continue;
    const auto path = target.descendant(fields[1]);
    if (!path) return 1;
    tasks.push_back({std::string(fields[0]), *path, std::string(fields[2]), std::stoll(std::string(fields[3]))});
  }
  const auto start = std::chrono::steady_clock::now();
  const auto result = download_parallel(std::move(tasks), std::stoul(argv[3]));
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  if (!result) {
    std::fprintf(stderr, "%s\n", result.error().text.c_str());
    return 1;
  }
  fmt::print("{} {}\n", elapsed.count(), peak_kib());
  return 0;
}
