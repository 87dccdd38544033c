// Hands a pack to the launcher as the page does, in base64 pieces of 3 MiB, the next read while the last is taken, and
// imports it. Prints "{milliseconds} {peak KiB}". Arguments: the pack file and its name. The data folder comes from
// APPDATA.

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "base/text.h"
#include "core/files.h"
#include "mods/pack_upload.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace {

using namespace mirn;

std::string peak_kib() {
  const auto status = read_file(Path("/proc/self/status")).value_or("");
  for (const auto line : split_lines(status)) {
    if (line.starts_with("VmHWM:")) return std::string(trim(without_suffix(without_prefix(line, "VmHWM:"), "kB")));
  }
  return "0";
}

// One piece as the page reads it: up to 3 MiB of the file in base64, empty at its end.
Result<std::string> read_piece(platform::File& file) {
  std::vector<char> piece(3 << 20);
  std::size_t filled = 0;
  while (filled < piece.size()) {
    const auto read = TRY(file.read(std::span(piece.data() + filled, piece.size() - filled)));
    if (read == 0) break;
    filled += read;
  }
  return encode_base64(std::string_view(piece.data(), filled));
}

Result<std::string> upload_and_import(const Path& pack, const std::string& name) {
  auto file = TRY(platform::File::open(pack, platform::OpenMode::kRead));
  const auto size = TRY(file.size());
  const auto token = TRY(begin_import(name, static_cast<std::int64_t>(size)));
  // The page reads the next piece while the launcher takes the last one.
  auto next = std::async(std::launch::async, [&file] { return read_piece(file); });
  for (;;) {
    auto piece = TRY(next.get());
    if (piece.empty()) break;
    next = std::async(std::launch::async, [&file] { return read_piece(file); });
    TRY(append_import_chunk(token, piece));
  }
  return finish_import(token, "");
}

}  // namespace

int main(int argc, char** argv) {
  platform::prepare_process("Quarlix.MirnClient.Bench");
  if (argc != 3) {
    std::fputs("usage: bench-packs <pack file> <name>\n", stderr);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const auto result = upload_and_import(Path(argv[1]), argv[2]);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  if (!result) {
    std::fprintf(stderr, "%s\n", result.error().text.c_str());
    return 1;
  }
  fmt::print("{} {}\n", elapsed.count(), peak_kib());
  return 0;
}
