/*
 * Walks a folder tree and renames each small file made up solely of zero bytes to a ".broken"
 * name, telling the user about it.
 */
#include "launch/config_repair.h"

#include <algorithm>

#include "core/files.h"
#include "core/ui_events.h"

namespace mirn {

void repair_broken_configs(const Path& folder) {
  const auto entries = platform::list_directory(folder);
  if (!entries) return;
  for (const auto& entry : *entries) {
    // A link counts as a file, so that a link to a folder elsewhere is never walked.
    if (entry.is_directory() && !entry.is_link) {
      repair_broken_configs(entry.path);
    } else if (!entry.path.text().ends_with(".broken")) {
      repair_broken_file(entry.path);
    }
  }
}

void repair_broken_file(const Path& file) {
  const auto info = platform::file_info(file);
  // The size is checked before reading, so a huge file is never loaded into memory.
  if (!info || info->is_directory() || info->size == 0 || info->size > kMaxRepairedConfigBytes) return;
  const auto bytes = read_file(file);
  // One non-zero byte is enough to leave the file alone.
  if (!bytes || bytes->empty() || std::ranges::any_of(*bytes, [](char byte) { return byte != 0; })) return;
  const auto aside = file.with_suffix(".broken");
  std::ignore = platform::remove_file(aside);
  // If the rename fails, the file stays in place and nothing is reported.
  if (!platform::rename_replacing(file, aside)) return;
  log_and_show(fmt::format("Repaired a broken config file: {} (the mod writes it new)", file.name()));
}

}  // namespace mirn
