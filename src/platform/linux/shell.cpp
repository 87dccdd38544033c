#include "platform/shell.h"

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

Result<void> start_explorer(std::string_view /*argument*/) { return fail("Windows apps cannot be started on Linux"); }

Result<void> open_url_in_browser(std::string_view url) { return xdg_open(std::string(url)); }

}  // namespace mirn::platform

namespace mirn::platform {

std::optional<Path> known_folder_path(KnownFolder /*folder*/) { return std::nullopt; }

Result<void> write_shell_link(const Path& /*path*/, const ShellLink& /*link*/) {
  return fail("shell link not available");
}

}  // namespace mirn::platform
