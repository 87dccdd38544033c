#include "updater/staged_update.h"

#include "base/text.h"
#include "core/files.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "core/version.h"
#include "game/registry.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "updater/executable.h"

namespace mirn {

std::optional<StagedUpdate> find_staged_update() {
  const auto exe = exe_dir_writable();
  if (!exe) return std::nullopt;
  const auto staged = beside_exe(*exe, ".staged");
  const auto record = read_json_file(beside_exe(*exe, ".staged.json"));
  if (!record || !record->is_object()) return std::nullopt;
  const auto& version = member(*record, "version");
  const auto& sha256 = member(*record, "sha256");
  const auto& size = member(*record, "size");
  if (!version.is_string() || !sha256.is_string() || !size.is_number_integer()) return std::nullopt;
  if (!size.is_number_unsigned() && size.get<std::int64_t>() <= 0) return std::nullopt;
  if (size.get<std::uint64_t>() == 0) return std::nullopt;
  const auto info = platform::file_info(staged);
  if (!info || !info->is_file()) return std::nullopt;
  if (sha256.get_ref<const std::string&>().size() != 64) return std::nullopt;
  if (info->size != size.get<std::uint64_t>()) return std::nullopt;
  if (!compare_versions(version.get<std::string>(), launcher_version())) return std::nullopt;
  return StagedUpdate{*exe, staged, version.get<std::string>(), sha256.get<std::string>()};
}

bool spawn_updater() {
  const auto program = platform::executable_path();
  if (!program) return false;
  return start_program(*program, {"--updater", std::to_string(platform::current_process_id())}).has_value();
}

bool hand_staged_update_to_updater(const std::vector<std::string>& arguments) {
  if (arguments.size() > 1 && arguments[1] == "--no-update") return false;
  return find_staged_update() && spawn_updater();
}

Result<void> restart_update() {
  if (!any_game_in_state("idle")) return fail("stop Minecraft first");
  if (!find_staged_update()) return fail("no update ready");
  if (!spawn_updater()) return fail("could not start the updater");
  // The reply goes to the page after this returns; quitting at once would drop it.
  run_in_background([] {
    sleep_for(250ms);
    send_ui_command(Quit{});
  });
  return {};
}

}  // namespace mirn
