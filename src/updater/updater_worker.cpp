#include "updater/updater_worker.h"

#include <array>
#include <utility>

#include "base/text.h"
#include "core/files.h"
#include "core/log.h"
#include "core/ui_events.h"
#include "core/version.h"
#include "platform/clock.h"
#include "platform/crypto.h"
#include "platform/subprocess.h"
#include "updater/executable.h"
#include "updater/rollback.h"
#include "updater/staged_update.h"
#include "updater/update_download.h"

namespace mirn {
namespace {

constexpr std::size_t kDigestBlock = 262'144;
constexpr std::string_view kDamaged =
    "the downloaded update is damaged - it was removed, the launcher downloads it again";
constexpr std::string_view kNothingStaged = "no downloaded update was found";

void start_old_launcher() {
  if (const auto exe = exe_dir_writable()) std::ignore = start_program(*exe, {"--no-update"}, false);
}

struct Context {
  const UpdaterRun& run;

  void step(std::string_view english, int percent) const {
    log_line("[Updater] {}", english);
    send_ui_command(
        RunScript{fmt::format("U.step({},{})", to_json_text(Json(updater_texts(english, run.german))), percent)});
  }

  void fail(std::string_view english) const {
    log_line("[Updater] failed: {}", english);
    remove_staged_update();
    send_ui_command(RunScript{fmt::format("U.fail({})", to_json_text(Json(updater_texts(english, run.german))))});
    start_old_launcher();
  }
};

void wait_for_launcher(std::uint32_t id) {
  const auto process =
      id == 0 ? Result<std::shared_ptr<platform::Process>>(Failure(Error{"none"})) : platform::open_process(id);
  if (!process) return;
  if (!(*process)->wait_for(std::chrono::milliseconds(20'000))) {
    log_line("[Updater] the launcher did not close in time - trying anyway");
  }
  sleep_for(300ms);
}

void run_demo(const Context& context) {
  static constexpr auto kSteps = std::to_array<std::pair<std::string_view, int>>({
      {"Checking the download of version 9.9.9 (SHA-256)...", 25},
      {"Keeping version 0.0.0 so you can go back to it...", 45},
      {"Applying the update...", 65},
      {"Version 9.9.9 installed", 85},
      {"Starting Mirn Client...", 100},
  });
  for (const auto& [text, percent] : kSteps) {
    sleep_for(900ms);
    context.step(text, percent);
  }
  sleep_for(1500ms);
  send_ui_command(Quit{});
}

Result<std::string> sha256_in_blocks(const Path& file) {
  auto input = TRY(platform::File::open(file, platform::OpenMode::kRead));
  platform::Hasher hasher(platform::DigestKind::kSha256);
  std::string block(kDigestBlock, '\0');
  for (;;) {
    const auto count = TRY(input.read(block));
    if (count == 0) break;
    hasher.update(std::string_view(block).substr(0, count));
  }
  return hasher.finish();
}

/// The swap itself; on failure the old executable is where it was.
Result<void> swap_in(const StagedUpdate& update) {
  const auto aside = beside_exe(update.exe, ".old");
  std::ignore = remove_file_if_present(aside);
  // Where the system lets a program in use be replaced, the new file takes the name in one step, so that no crash
  // can leave the name empty. Elsewhere the running program must move aside first.
  if (path_exists(update.exe) && copy_file(update.exe, aside)) {
    if (platform::rename_replacing(update.staged, update.exe)) {
      std::ignore = platform::make_executable(update.exe);
      return {};
    }
    std::ignore = remove_file_if_present(aside);
  }
  if (path_exists(update.exe)) {
    if (auto moved = platform::rename_replacing(update.exe, aside); !moved) {
      return fail("could not move the old version aside: {}", moved.error());
    }
  }
  if (auto placed = platform::rename_replacing(update.staged, update.exe); !placed) {
    std::ignore = platform::rename_replacing(aside, update.exe);
    return fail("could not put the new version in place: {}", placed.error());
  }
  std::ignore = platform::make_executable(update.exe);
  return {};
}

/// A new executable that cannot even be started is no success: the old one goes back.
Result<void> start_new_version(const StagedUpdate& update) {
  if (auto started = start_program(update.exe, {}); !started) {
    const auto aside = beside_exe(update.exe, ".old");
    if (platform::rename_replacing(aside, update.exe)) std::ignore = platform::make_executable(update.exe);
    return fail("could not start the new version: {}", started.error());
  }
  return {};
}

Result<void> apply_update(const Context& context) {
  const auto update = find_staged_update();
  if (!update) return fail("{}", kNothingStaged);
  context.step(fmt::format("Checking the download of version {} (SHA-256)...", update->version), 25);
  const auto digest = TRY(sha256_in_blocks(update->staged));
  if (!same_digest(update->sha256, digest)) {
    remove_staged_update();
    return fail("{}", kDamaged);
  }
  context.step(fmt::format("Keeping version {} so you can go back to it...", launcher_version()), 45);
  if (path_exists(update->exe)) keep_previous_version(update->exe);
  context.step("Applying the update...", 65);
  TRY(swap_in(*update));
  std::ignore = remove_file_if_present(beside_exe(update->exe, ".staged.json"));
  context.step(fmt::format("Version {} installed", update->version), 85);
  context.step("Starting Mirn Client...", 100);
  send_ui_command(RunScript{"U.done()"});
  sleep_for(700ms);
  return start_new_version(*update);
}

}  // namespace

std::uint32_t updater_process_id(const std::vector<std::string>& arguments) {
  if (arguments.size() < 3) return 0;
  std::string_view text = arguments[2];
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::ranges::all_of(text, is_ascii_digit)) return 0;
  std::uint64_t value = 0;
  for (const char c : text) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > 0xFFFF'FFFFULL) return 0;
  }
  return static_cast<std::uint32_t>(value);
}

std::string updater_texts(std::string_view text, bool german) {
  static constexpr auto kGerman = std::to_array<std::pair<std::string_view, std::string_view>>({
      {"Waiting for Mirn Client to close...", "Warte, bis Mirn Client geschlossen ist..."},
      {"Checking the download of version ", "Download von Version "},
      {" (SHA-256)...", " wird geprüft (SHA-256)..."},
      {"Keeping version ", "Version "},
      {" so you can go back to it...", " wird gesichert (zum Zurückwechseln)..."},
      {"Applying the update...", "Update wird angewendet..."},
      {" installed", " installiert"},
      {"Starting Mirn Client...", "Mirn Client wird gestartet..."},
      {kDamaged, "Das heruntergeladene Update ist beschädigt - es wurde entfernt, der Launcher lädt es neu herunter"},
      {kNothingStaged, "Kein heruntergeladenes Update gefunden"},
  });
  std::string result(text);
  if (!german) return result;
  for (const auto& [english, translated] : kGerman) result = replace_all(result, english, translated);
  return result;
}

void start_launcher_without_update(std::uint32_t wait_for_process) {
  // The launcher that started this process may still be ending; a second one of its version would give way to it.
  wait_for_launcher(wait_for_process);
  start_old_launcher();
}

void run_updater(const UpdaterRun& run) {
  const Context context{run};
  sleep_for(350ms);
  context.step("Waiting for Mirn Client to close...", 8);
  wait_for_launcher(run.wait_for_process);
  if (run.demo) return run_demo(context);
  if (auto applied = apply_update(context); !applied) {
    context.fail(applied.error().text);
    return;
  }
  send_ui_command(Quit{});
}

}  // namespace mirn
