#include "updater/embedded_setup.h"

#include <array>

#include "base/encoding.h"
#include "base/text.h"
#include "core/files.h"
#include "core/threads.h"
#include "platform/clock.h"
#include "platform/crypto.h"
#include "platform/environment.h"
#include "platform/registry.h"
#include "platform/subprocess.h"
#include "platform/window.h"
#include "updater/executable.h"

namespace mirn {
namespace {

constexpr std::string_view kMagic = "QuarlixSetupV1!!";
constexpr std::string_view kUninstallKey =
    R"(Software\Microsoft\Windows\CurrentVersion\Uninstall\Quarlix.Launcher_is1)";
constexpr std::string_view kCurrentName = "Mirn Client.exe";
constexpr std::string_view kFormerName = "Quarlix Launcher.exe";

Result<std::string> read_exactly(platform::File& file, std::uint64_t offset, std::size_t count) {
  TRY(file.seek(offset));
  std::string bytes(count, '\0');
  std::size_t filled = 0;
  while (filled < count) {
    const auto got = TRY(file.read(std::span(bytes).subspan(filled)));
    if (got == 0) return fail("the file ended early");
    filled += got;
  }
  return bytes;
}

std::uint64_t little_endian(std::string_view bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8; i++)
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  return value;
}

void show_setup_error(const Error& error) { platform::show_error_box(fmt::format("Mirn Client setup: {}", error)); }

std::string canonical_text(const Path& path) {
  const auto canonical = platform::canonical_path(path);
  return canonical ? canonical->text() : path.text();
}

Result<std::optional<std::string>> read_own_setup() {
  const auto exe = TRY(platform::executable_path());
  return read_embedded_setup(TRY(platform::File::open(exe, platform::OpenMode::kRead)));
}

bool hand_over_to_installed(const std::string& location) {
  auto installed = Path(location) / FixedName(kCurrentName);
  if (!is_file(installed)) installed = Path(location) / FixedName(kFormerName);
  const auto running = platform::executable_path();
  if (running && equals_ignore_case(canonical_text(*running), canonical_text(installed))) return false;
  const auto setup = read_own_setup();
  if (!setup) {
    show_setup_error(setup.error());
    return false;
  }
  if (!*setup || !is_file(installed)) return false;
  if (auto started = start_program(installed, {}); !started) {
    show_setup_error(started.error());
    return false;
  }
  return true;
}

Result<void> install_from_payload(const std::string& payload) {
  const auto folder = platform::temp_directory() /
                      TRY(FileName::check(fmt::format("Quarlix-Setup-{}", to_hex(platform::random_bytes(8)))));
  TRY(platform::create_directory(folder));
  const auto program = folder / "Quarlix-Launcher-Setup.exe";
  auto ran = run_embedded_setup(program, payload);
  std::ignore = remove_file_if_present(program);
  std::ignore = platform::remove_directory(folder);
  return ran;
}

void update_uninstall_entry(const Path& exe) {
  if (!platform::read_user_registry_text(kUninstallKey, "InstallLocation")) return;
  std::ignore = platform::write_user_registry_text(kUninstallKey, "DisplayName", "Mirn Client");
  std::ignore = platform::write_user_registry_text(kUninstallKey, "DisplayIcon", exe.text());
}

}  // namespace

Result<std::optional<std::string>> read_embedded_setup(platform::File file) {
  const auto length = TRY(file.size());
  if (length < kSetupTrailerSize) return std::nullopt;
  const auto trailer = TRY(read_exactly(file, length - kSetupTrailerSize, kSetupTrailerSize));
  if (std::string_view(trailer).substr(40) != kMagic) return std::nullopt;
  const auto size = little_endian(trailer);
  if (size == 0 || size > kMaxSetupSize || size >= length - kSetupTrailerSize)
    return fail("invalid embedded setup size");
  auto payload = TRY(read_exactly(file, length - kSetupTrailerSize - size, static_cast<std::size_t>(size)));
  if (digest_of(platform::DigestKind::kSha256, payload) != to_hex(std::string_view(trailer).substr(8, 32))) {
    return fail("embedded setup checksum failed");
  }
  return std::optional(std::move(payload));
}

Result<void> run_embedded_setup(const Path& path, std::string_view payload) {
  {
    auto file = TRY(platform::File::open(path, platform::OpenMode::kTruncate));
    TRY(file.write(payload));
  }
  TRY(platform::make_executable(path));
  const auto started = TRY(platform::spawn({.program = path, .arguments = {"/NORESTART"}}));
  started.process->wait();
  return {};
}

bool run_installed_copy_step() {
  if (const auto location = platform::read_user_registry_text(kUninstallKey, "InstallLocation")) {
    return hand_over_to_installed(*location);
  }
  const auto setup = read_own_setup();
  if (!setup) {
    show_setup_error(setup.error());
    return false;
  }
  if (!*setup) return false;
  if (auto installed = install_from_payload(**setup); !installed) {
    show_setup_error(installed.error());
    return false;
  }
  return true;
}

bool migrate_exe_name() {
  const auto exe = exe_dir_writable();
  if (!exe) return false;
  const auto folder = exe->parent();
  if (is_build_output_folder(folder)) return false;
  if (equals_ignore_case(exe->name(), kCurrentName)) {
    run_in_background([folder] { cleanup_old_exe(folder); });
    return false;
  }
  if (!equals_ignore_case(exe->name(), kFormerName)) return false;
  const auto target = folder / FixedName(kCurrentName);
  const auto temporary = beside_exe(target, ".tmp");
  std::ignore = remove_file_if_present(temporary);
  const auto running = platform::executable_path();
  if (!copy_file(running ? *running : *exe, temporary, {".part", Durability::kCached})) return false;
  if (path_exists(target) && !platform::remove_file(target)) {
    std::ignore = remove_file_if_present(temporary);
    return false;
  }
  if (!platform::rename_to_new(temporary, target)) {
    std::ignore = remove_file_if_present(temporary);
    return false;
  }
  std::ignore = platform::make_executable(target);
  update_uninstall_entry(target);
  return start_program(target, {"--renamed"}).has_value();
}

void cleanup_old_exe(const Path& folder) {
  const auto former = folder / FixedName(kFormerName);
  const std::array leftovers{former, beside_exe(former, ".old"), beside_exe(former, ".new"),
                             beside_exe(former, ".previous")};
  for (int pass = 0; pass < 60; pass++) {
    bool failed = false;
    for (const auto& leftover : leftovers) {
      if (path_exists(leftover) && !platform::remove_file(leftover)) failed = true;
    }
    if (!failed) return;
    sleep_for(500ms);
  }
}

}  // namespace mirn
