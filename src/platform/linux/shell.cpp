#include "platform/shell.h"

#include <time.h>

#include <array>

#include "base/encoding.h"
#include "base/text.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/subprocess.h"

namespace mirn::platform {
namespace {

Result<void> xdg_open(std::string target) {
  TRY(spawn(Command{.program = system32_dir("xdg-open"), .arguments = {std::move(target)}}));
  return {};
}

// The desktop's trash: the file goes into `files`, and a record of where it came from into `info`.
std::optional<Path> trash_folder() {
  if (const auto data = environment_variable("XDG_DATA_HOME"); data && data->starts_with('/'))
    return Path(*data) / "Trash";
  const auto home = environment_variable("HOME");
  if (!home || home->empty()) return std::nullopt;
  return Path(*home) / ".local/share/Trash";
}

std::string trash_info(const Path& file) {
  std::string encoded;
  for (const auto part : split(file.text(), '/')) {
    if (part.empty()) continue;
    encoded += '/';
    encoded += percent_encode(part);
  }
  const auto now = ::time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  std::array<char, 32> date{};
  strftime(date.data(), date.size(), "%Y-%m-%dT%H:%M:%S", &local);
  return fmt::format("[Trash Info]\nPath={}\nDeletionDate={}\n", encoded, date.data());
}

Result<void> trash(const Path& file) {
  const auto folder = trash_folder();
  if (!folder || !file.text().starts_with('/')) return fail("no trash folder");
  for (const auto& part : {folder->parent(), *folder, *folder / "files", *folder / "info"}) {
    if (auto made = create_directory(part); !made && made.error().cause != Cause::kAlreadyExists) return made;
  }
  // The info file claims the name; a second file of the same name gets a number.
  for (int attempt = 1; attempt < 1000; ++attempt) {
    const auto name = attempt == 1 ? file.name() : fmt::format("{}.{}", file.name(), attempt);
    const auto info_path = TRY((*folder / "info").child(name + ".trashinfo"));
    auto info = File::open(info_path, OpenMode::kCreateNew);
    if (!info && info.error().cause == Cause::kAlreadyExists) continue;
    if (!info) return Failure(info.error());
    TRY(info->write(trash_info(file)));
    info->close();
    if (auto moved = rename_to_new(file, TRY((*folder / "files").child(name))); !moved) {
      std::ignore = remove_file(info_path);
      return moved;
    }
    return {};
  }
  return fail("the trash is full of that name");
}

}  // namespace

Result<void> move_to_recycle_bin(const Path& file) {
  if (!trash(file)) return fail("could not move the file to the Recycle Bin");
  return {};
}

// Linux has no System32; the desktop's tools lie in the usual folder of programs.
Path system32_dir(FixedName tool) { return Path("/usr/bin") / tool; }

Result<void> open_in_explorer(const Path& path) { return xdg_open(path.text()); }

// xdg-open has no way to select a file, so the folder is shown.
Result<void> reveal_in_explorer(const Path& file) { return xdg_open(file.parent().text()); }

Result<void> start_explorer(std::string_view /*argument*/) { return fail("Windows apps cannot be started on Linux"); }

Result<void> open_url_in_browser(std::string_view url) { return xdg_open(std::string(url)); }

}  // namespace mirn::platform

namespace mirn::platform {

std::optional<Path> known_folder_path(KnownFolder /*folder*/) { return std::nullopt; }

Result<void> write_shell_link(const Path& /*path*/, const ShellLink& /*link*/) {
  return fail("shell link not available");
}

}  // namespace mirn::platform
