#include "updater/executable.h"

#include "base/text.h"
#include "core/files.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/subprocess.h"

namespace mirn {
namespace {

std::string without_verbatim_prefix(std::string text) {
  constexpr std::string_view kVerbatim = R"(\\?\)";
  if (!text.starts_with(kVerbatim)) return text;
  if (std::string_view(text).substr(kVerbatim.size()).starts_with("UNC")) return text;
  return text.substr(kVerbatim.size());
}

}  // namespace

std::optional<Path> exe_dir_writable() {
  const auto running = platform::executable_path();
  if (!running) return std::nullopt;
  const auto canonical = platform::canonical_path(*running);
  auto text = without_verbatim_prefix(canonical ? canonical->text() : running->text());
  // A launcher started from the file that an update moved aside stands for the file that took its place.
  if (text.ends_with(".old")) text.resize(text.size() - 4);
  const Path exe(text);
  const auto folder = exe.parent();
  if (folder.empty()) return std::nullopt;
  // Build output is no installation: an update or a rollback must never replace it, however writable it is.
  if (is_build_output_folder(folder)) return std::nullopt;
  const auto probe = beside_exe(folder / ".quarlix-update-check", fmt::format("-{}", platform::current_process_id()));
  {
    auto file = platform::File::open(probe, platform::OpenMode::kTruncate);
    if (!file) return std::nullopt;
  }
  std::ignore = platform::remove_file(probe);
  return exe;
}

Path beside_exe(const Path& exe, std::string_view suffix) { return Path(exe.text() + std::string(suffix)); }

Result<void> start_program(const Path& program, std::vector<std::string> arguments, bool in_its_folder) {
  platform::Command command{.program = program, .arguments = std::move(arguments)};
  if (in_its_folder) {
    const auto folder = program.parent();
    command.directory = folder.empty() ? Path(".") : folder;
  }
  TRY(platform::spawn(command));
  return {};
}

bool is_build_output_folder(const Path& folder) { return equals_ignore_case(folder.name(), MIRN_BUILD_FOLDER); }

}  // namespace mirn
