#include "catalogue/natives.h"

#include "base/text.h"
#include "core/cancel.h"
#include "core/files.h"
#include "core/zip.h"

namespace mirn {
namespace {

// The folders inside the archive are dropped; a name that cannot stand in the folder (a drive, a device) is none.
std::optional<FileName> native_name(std::string_view entry, std::string_view extension) {
  if (entry.empty() || entry.ends_with('/') || entry.ends_with('\\')) return std::nullopt;
  if (entry.starts_with("META-INF")) return std::nullopt;
  if (!to_lower_ascii(entry).ends_with(extension)) return std::nullopt;
  const auto slash = entry.find_last_of("/\\");
  auto name = FileName::check(slash == std::string_view::npos ? entry : entry.substr(slash + 1));
  if (!name) return std::nullopt;
  return *name;
}

Result<void> extract_archive(const Path& archive, const Path& folder, std::string_view extension) {
  const auto archive_name = archive.name();
  const auto zip = TRY(ZipReader::open(archive).map_error(prefixed(fmt::format("natives {}: ", archive_name))));
  for (std::size_t index = 0; index < zip.entry_count(); ++index) {
    TRY(check_cancelled());
    const auto name = native_name(TRY(zip.entry_name(index)), extension);
    if (!name) continue;
    const auto target = folder / *name;
    if (is_file(target)) continue;
    const auto content = TRY(zip.read_entry(index));
    // Through a temporary file, so that an interruption leaves no half library that would count as extracted.
    TRY(replace_file(target, content, {".part", Durability::kCached}));
  }
  return {};
}

}  // namespace

Result<void> extract_natives(const std::vector<LibraryFile>& files, const Path& folder,
                             const platform::GameTarget& target) {
  TRY(create_directories(folder));
  for (const auto& file : files) {
    if (file.native) TRY(extract_archive(file.path, folder, target.natives_extension));
  }
  return {};
}

}  // namespace mirn
