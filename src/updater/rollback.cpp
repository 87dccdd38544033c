#include "updater/rollback.h"

#include "config/extra.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/version.h"
#include "game/registry.h"
#include "platform/clock.h"
#include "updater/executable.h"
#include "updater/update_download.h"
#include "updater/update_state.h"

namespace mirn {

Path backup_dir() { return data_dir() / "launcher-backup"; }

void keep_previous_version(const Path& exe) {
  const auto folder = backup_dir();
  if (!create_directories(folder)) return;
  const auto temporary = folder / "previous.exe.tmp";
  const auto copied = [&]() -> Result<void> {
    auto target = TRY(platform::File::open(temporary, platform::OpenMode::kTruncate));
    auto source = TRY(platform::File::open(exe, platform::OpenMode::kRead));
    return read_chunks(source, [&](std::string_view piece) { return target.write(piece); });
  }();
  if (!copied || !platform::rename_replacing(temporary, folder / "previous.exe")) {
    std::ignore = remove_file_if_present(temporary);
    return;
  }
  std::ignore =
      write_file(folder / "previous.json", to_json_text(Json{{"version", launcher_version()}, {"at", unix_time_ms()}}));
}

Json rollback_info() {
  const auto kept = platform::file_info(backup_dir() / "previous.exe");
  if (!kept || !kept->is_file() || kept->is_link) return nullptr;
  const auto record = read_json_file(backup_dir() / "previous.json");
  if (!record || !record->is_object()) return nullptr;
  const auto& version = member(*record, "version");
  if (!version.is_string() || version.get_ref<const std::string&>() == launcher_version()) return nullptr;
  Json skip;
  {
    const auto settings = lock_settings();
    skip = extra_setting(*settings, "updateSkip");
  }
  return Json{{"version", version}, {"at", record->contains("at") ? member(*record, "at") : Json()}, {"skip", skip}};
}

namespace {

Result<void> put_kept_version_in_place(const Path& exe) {
  const auto fresh = beside_exe(exe, ".new");
  const auto aside = beside_exe(exe, ".old");
  TRY(copy_file(backup_dir() / "previous.exe", fresh));
  std::ignore = remove_file_if_present(aside);
  if (path_exists(exe)) {
    if (auto moved = platform::rename_replacing(exe, aside); !moved) {
      std::ignore = remove_file_if_present(fresh);
      return Failure(moved.error());
    }
  }
  if (auto placed = platform::rename_replacing(fresh, exe); !placed) {
    std::ignore = platform::rename_replacing(aside, exe);
    return Failure(placed.error());
  }
  std::ignore = platform::make_executable(exe);
  // A staged newer version would be applied as the kept one starts, and undo the way back.
  remove_staged_update();
  return {};
}

}  // namespace

Result<Json> roll_back() {
  if (!any_game_in_state("idle")) return fail("stop Minecraft first");
  auto info = rollback_info();
  if (info.is_null()) return fail("no previous version kept");
  const auto exe = exe_dir_writable();
  if (!exe) return fail("this copy of the launcher cannot replace itself (dev build)");
  // An update download writes `{exe}.new` too, and its file must never take the executable's place.
  TRY(begin_rollback());
  const auto placed = put_kept_version_in_place(*exe);
  end_rollback(placed.has_value());
  TRY(placed);
  {
    auto settings = lock_settings();
    set_extra_setting_value(*settings, "updateSkip", launcher_version());
    std::ignore = save_config(*settings);
  }
  TRY(start_program(*exe, {}));
  return info;
}

}  // namespace mirn
