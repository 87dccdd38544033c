#include "updater/shortcuts.h"

#include "base/text.h"
#include "core/files.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/subprocess.h"
#include "updater/executable.h"

namespace mirn {
namespace {

constexpr std::string_view kRunKey = R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Run)";
constexpr std::string_view kRunValue = "Mirn Client";
constexpr std::string_view kCurrentShortcut = "Mirn Client";
constexpr std::string_view kFormerShortcut = "Quarlix Launcher";
constexpr std::string_view kMarkerDone = "6";

std::vector<std::string> query_arguments() { return {"query", std::string(kRunKey), "/v", std::string(kRunValue)}; }

std::optional<Path> shortcut_path(platform::KnownFolder folder, std::string_view name) {
  const auto base = platform::known_folder_path(folder);
  if (!base) return std::nullopt;
  const auto file = FileName::check(fmt::format("{}.lnk", name));
  if (!file) return std::nullopt;
  return *base / *file;
}

Result<void> write_shortcut(const Path& shortcut, const Path& exe) {
  return platform::write_shell_link(
      shortcut,
      {.target = exe, .directory = exe.parent(), .description = "Mirn Client", .application_id = "Quarlix.MirnClient"});
}

void write_start_menu_shortcut(const Path& exe) {
  if (const auto programs = shortcut_path(platform::KnownFolder::kPrograms, kCurrentShortcut)) {
    std::ignore = write_shortcut(*programs, exe);
  }
}

void migrate_shortcuts(const Path& exe) {
  const auto former_desktop = shortcut_path(platform::KnownFolder::kDesktop, kFormerShortcut);
  const bool had_former = former_desktop && is_file(*former_desktop);
  if (former_desktop) std::ignore = remove_file_if_present(*former_desktop);
  if (const auto former_programs = shortcut_path(platform::KnownFolder::kPrograms, kFormerShortcut)) {
    std::ignore = remove_file_if_present(*former_programs);
  }
  const auto desktop = shortcut_path(platform::KnownFolder::kDesktop, kCurrentShortcut);
  if (had_former || (desktop && is_file(*desktop))) {
    // Without the marker the move is tried again at the next start.
    if (!desktop || !write_shortcut(*desktop, exe)) return;
  }
  write_start_menu_shortcut(exe);
  std::ignore = write_file(exe.parent() / ".shortcut", kMarkerDone);
}

}  // namespace

bool run_reg_exe(const std::vector<std::string>& arguments) {
  if (!platform::user_registry_available()) return false;
  const auto started = platform::spawn({.program = platform::system32_dir("reg.exe"), .arguments = arguments});
  return started && started->process->wait() == 0;
}

bool autostart_enabled() { return run_reg_exe(query_arguments()); }

Result<bool> set_autostart(bool on) {
  if (!platform::user_registry_available()) return fail("starting with Windows is not available here");
  if (on) {
    const auto exe = exe_dir_writable();
    if (!exe) return fail("only the installed launcher can start with Windows");
    const auto data = fmt::format("\"{}\" --autostart", exe->text());
    if (!run_reg_exe({"add", std::string(kRunKey), "/v", std::string(kRunValue), "/t", "REG_SZ", "/d", data, "/f"})) {
      return fail("could not write the Windows start entry");
    }
  } else if (autostart_enabled()) {
    if (!run_reg_exe({"delete", std::string(kRunKey), "/v", std::string(kRunValue), "/f"})) {
      return fail("could not remove the Windows start entry");
    }
  }
  return autostart_enabled();
}

void maintain_shortcuts() {
  const auto exe = exe_dir_writable();
  if (!exe) return;
  const auto folder = exe->parent();
  if (folder.empty() || is_build_output_folder(folder)) return;
  std::ignore = remove_file_if_present(beside_exe(*exe, ".old"));
  std::ignore = remove_file_if_present(beside_exe(*exe, ".new"));
  if (!platform::user_registry_available()) return;
  if (const auto programs = shortcut_path(platform::KnownFolder::kPrograms, kCurrentShortcut);
      programs && !is_file(*programs)) {
    std::ignore = write_shortcut(*programs, *exe);
  }
  const auto marker = read_file(folder / ".shortcut");
  if (marker && trim(*marker) == kMarkerDone) return;
  migrate_shortcuts(*exe);
}

}  // namespace mirn
