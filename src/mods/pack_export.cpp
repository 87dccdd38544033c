/*
 * Packs one profile into a .zpack archive and remembers where the newest one went. export_profile
 * takes the profile's turn, copies the profile out of the settings, lists the instance's files,
 * writes them to a part file and renames that into place. The list starts from a fixed table of
 * names, and collect_export_files walks the folders among them. The remembered path is shared
 * between threads under last_export_lock: a finished export sets it, and last_export checks that
 * the file is still there before copy_export or reveal_export uses it.
 */
#include "mods/pack_export.h"

#include <mutex>

#include "base/text.h"
#include "config/client_mod.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/log.h"
#include "core/main_window_state.h"
#include "core/paths.h"
#include "core/ui_events.h"
#include "core/version.h"
#include "core/zip.h"
#include "game/registry.h"
#include "game/status.h"
#include "mods/mod_sync.h"
#include "mods/pack_archive.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/shell.h"
#include "platform/window.h"

namespace mirn {
namespace {

// Just these names directly below the instance folder are looked at; saves is not listed, which
// keeps worlds out of the pack.
constexpr FixedName kExportTable[] = {
    "mods", "config", "resourcepacks", "shaderpacks", "options.txt", "optionsshaders.txt", "servers.dat"};

std::mutex& last_export_lock() {
  static std::mutex lock;
  return lock;
}

Path& last_export_path() {
  static Path path;
  return path;
}

// import_zpack looks these keys up by the same spelling, apart from launcher and exported, and
// refuses a format above 1.
Json manifest_of(const Profile& profile) {
  return Json{{"format", 1},
              {"name", profile.name},
              {"mcVersion", profile.mc_version},
              {"loader", normalize_loader(profile.loader)},
              {"loaderVersion", profile.loader_version},
              {"memoryMb", profile.memory_mb},
              {"launcher", launcher_version()},
              {"exported", std::max<std::int64_t>(0, unix_time_ms())}};
}

// Already compressed formats are stored, which keeps big mod folders quick to pack.
ZipWriter::Method method_for(const Path& source) {
  // Lowered first, so A.JAR is stored just like a.jar.
  const auto extension = to_lower_ascii(source.extension());
  for (const auto* stored : {".jar", ".zip", ".png", ".ogg", ".mrpack"}) {
    if (extension == stored) return ZipWriter::Method::kStore;
  }
  return ZipWriter::Method::kDeflate;
}

std::vector<ExportFile> export_list(const Path& instance) {
  std::vector<ExportFile> list;
  for (const auto name : kExportTable) {
    const auto path = instance / name;
    const auto info = platform::file_info(path);
    // A name the instance lacks is passed over, so an instance with none of them gives an empty
    // list, which export_profile refuses.
    if (!info || info->is_link) continue;
    if (info->is_directory()) {
      collect_export_files(path, instance, list);
    } else if (info->is_file() && !pack_entry_skipped(name.text)) {
      list.push_back({path, std::string(name.text)});
    }
  }
  return list;
}

Path export_folder() {
  auto home = platform::environment_variable("USERPROFILE");
  if (!home || home->empty()) home = platform::environment_variable("HOME");
  if (home && !home->empty()) {
    for (const auto& folder : {Path(*home) / "Downloads", Path(*home) / "Desktop", Path(*home)}) {
      if (is_directory(folder)) return folder;
    }
  }
  return platform::temp_directory();
}

Result<Path> free_export_path(const Path& folder, const std::string& profile_name) {
  const auto base = id_as_file_name(profile_name).text();
  auto path = TRY(folder.child(base + ".zpack"));
  // With Pack.zpack and Pack (2).zpack present, n reaches 3 and the result is Pack (3).zpack.
  for (int n = 2; is_file(path); n++) path = TRY(folder.child(fmt::format("{} ({}).zpack", base, n)));
  return path;
}

constexpr std::string_view kNothingToExport =
    "this profile has no mods or settings to export yet - start it once first";

/// Gives the number of files in the pack: one that cannot be opened is left out, and the log says so.
Result<std::size_t> write_pack(platform::File& file, const Profile& profile, const std::vector<ExportFile>& list) {
  auto writer = TRY(ZipWriter::start(file));
  TRY(writer.add_text("zpack.json", to_pretty_json_text(manifest_of(profile)), ZipWriter::Method::kDeflate));
  const auto stage = fmt::format("Exporting {}", profile.name);
  std::size_t packed = 0;
  for (std::size_t i = 0; i < list.size(); i++) {
    // With 25 files this reports 0, 10 and 20; export_profile sends the closing 25 of 25 once the
    // file is in place.
    if (i % 10 == 0) emit_status(stage, i, list.size());
    if (auto added = writer.add_file("overrides/" + list[i].name, list[i].source, method_for(list[i].source))) {
      packed++;
    } else {
      log_line("Left out of the export of {}: {} ({})", profile.name, list[i].name, added.error().text);
    }
  }
  // The manifest is not counted, so a pack holding nothing but zpack.json fails here and
  // export_profile deletes the part file.
  if (packed == 0) return fail("{}", kNothingToExport);
  TRY(writer.finish());
  return packed;
}

}  // namespace

void collect_export_files(const Path& folder, const Path& base, std::vector<ExportFile>& list) {
  for (const auto& entry : entries_of(folder)) {
    // A linked folder could lead out of the instance, or back to a parent and keep the recursion
    // going.
    if (entry.is_link) continue;
    if (entry.is_directory()) {
      collect_export_files(entry.path, base, list);
      continue;
    }
    // base stays the instance folder at every depth: with base C:\i, C:\i\mods\a.jar becomes
    // /mods/a.jar here, and the loop below strips the leading slash.
    auto relative = replace_all(without_prefix(entry.path.text(), base.text()), "\\", "/");
    while (relative.starts_with('/')) relative.erase(0, 1);
    if (!relative.empty() && !pack_entry_skipped(relative)) list.push_back({entry.path, std::move(relative)});
  }
}

Result<Json> export_profile(std::string_view profile_id) {
  // Held until the pack is whole: a sync that replaced a jar meanwhile would leave it out of the pack.
  const ModTurn turn(profile_id);
  Profile profile;
  {
    // The settings lock covers just this copy, so the slow packing does not hold up other users of
    // the settings.
    const auto settings = lock_settings();
    const auto* found = find_profile(*settings, profile_id);
    if (!found) return fail("unknown profile");
    profile = *found;
  }
  if (!game_state_is(profile.id, "idle")) return fail("close Minecraft first - this profile is running");
  const auto list = export_list(instance_dir(profile.id));
  if (list.empty()) return fail("{}", kNothingToExport);

  const auto target = TRY(free_export_path(export_folder(), profile.name));
  const auto part = target.with_suffix(".part");
  auto file = TRY(platform::File::open(part, platform::OpenMode::kTruncate));
  const auto written = write_pack(file, profile, list);
  // Closed before the rename, because Windows can refuse to move a file that still has an open
  // handle.
  file.close();
  // A failed write skips the rename and hands its error on, so one branch below cleans up after
  // either failure.
  const auto moved = written ? platform::rename_replacing(part, target) : Result<void>(Failure(written.error()));
  if (!moved) {
    std::ignore = remove_file_if_present(part);
    return Failure(moved.error());
  }
  const auto files = *written;

  emit_status(fmt::format("Exporting {}", profile.name), list.size(), list.size());
  const auto size = platform::file_info(target).transform([](const auto& info) { return info.size; }).value_or(0);
  {
    // Reached only after the rename, so a failed export leaves the previous path in place.
    const std::lock_guard guard(last_export_lock());
    last_export_path() = target;
  }
  log_and_show(fmt::format("Exported {}: {} files, {:.1f} MB -> {}", profile.name, files,
                           static_cast<double>(size) / 1048576.0, target));
  return Json{{"path", target.text()}, {"name", target.name()}, {"size", size}, {"files", files}};
}

Result<Path> last_export() {
  Path path;
  {
    const std::lock_guard guard(last_export_lock());
    path = last_export_path();
  }
  const auto info = path.empty() ? Result<platform::FileInfo>(fail("none")) : platform::file_info(path);
  if (!info || info->is_link || !info->is_file()) return fail("the exported file is gone - export again");
  return path;
}

Result<void> copy_export() { return copy_file_to_clipboard_on_ui_thread(TRY(last_export())); }

Result<void> reveal_export() { return platform::reveal_in_explorer(TRY(last_export())); }

}  // namespace mirn
