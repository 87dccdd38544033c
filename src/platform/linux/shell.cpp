#include "platform/shell.h"

#include "base/encoding.h"
#include "base/text.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/subprocess.h"

namespace mirn::platform {
namespace {

Result<void> xdg_open(std::string target) {
  TRY(spawn(Command{.program = system32_dir("xdg-open"), .arguments = {std::move(target)}}));
  return {};
}

}  // namespace

// Linux has no System32; the desktop's tools lie in the usual folder of programs.
Path system32_dir(FixedName tool) { return Path("/usr/bin") / tool; }

Result<void> open_in_explorer(const Path& path) { return xdg_open(path.text()); }

// xdg-open has no way to select a file, so the folder is shown.
Result<void> reveal_in_explorer(const Path& file) { return xdg_open(file.parent().text()); }

// The desktop's trash as freedesktop.org describes it: the file under files/, and where it came from under info/.
Result<void> move_to_recycle_bin(const Path& file) {
  const auto data = environment_variable("XDG_DATA_HOME");
  const auto home = environment_variable("HOME");
  if ((!data || data->empty()) && !home) return fail("could not move the file to the Recycle Bin");
  const auto trash = data && !data->empty() ? Path(*data) / "Trash" : Path(*home) / ".local" / "share" / "Trash";
  const auto absolute = canonical_path(file);
  if (!absolute) return fail("could not move the file to the Recycle Bin");
  std::ignore = create_directory(trash.parent());
  std::ignore = create_directory(trash);
  std::ignore = create_directory(trash / "files");
  std::ignore = create_directory(trash / "info");
  const auto name = file.name();
  for (int attempt = 1; attempt < 1000; ++attempt) {
    const auto taken = attempt == 1 ? name : fmt::format("{}.{}", name, attempt);
    const auto info = (trash / "info").child(taken + ".trashinfo");
    const auto target = (trash / "files").child(taken);
    if (!info || !target) break;
    auto record = File::open(*info, OpenMode::kCreateNew);
    if (!record) continue;
    const auto written = record->write(fmt::format("[Trash Info]\nPath={}\nDeletionDate={}\n",
                                                   replace_all(percent_encode(absolute->text()), "%2F", "/"),
                                                   format_local_time(unix_time_ms(), "%Y-%m-%dT%H:%M:%S")));
    record->close();
    if (written && rename_to_new(file, *target)) return {};
    std::ignore = remove_file(*info);
    break;
  }
  return fail("could not move the file to the Recycle Bin");
}

Result<void> start_explorer(std::string_view /*argument*/) { return fail("Windows apps cannot be started on Linux"); }

Result<void> open_url_in_browser(std::string_view url) { return xdg_open(std::string(url)); }

}  // namespace mirn::platform

namespace mirn::platform {

std::optional<Path> known_folder_path(KnownFolder /*folder*/) { return std::nullopt; }

Result<void> write_shell_link(const Path& /*path*/, const ShellLink& /*link*/) {
  return fail("shell link not available");
}

}  // namespace mirn::platform
