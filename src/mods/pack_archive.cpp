/*
 * Reads pack archives and writes their entries below a folder. `extract_archive_tree` takes each
 * entry through a fixed order: strip the prefix, turn the rest into a checked relative path, ask
 * `pack_entry_skipped` about that path, then stream the entry to disk. The remaining helpers work
 * on entry names alone, to recognise a pack's layout and to form file names.
 */
#include "mods/pack_archive.h"

#include "base/text.h"
#include "core/files.h"
#include "core/log.h"

namespace mirn {

// Unreadable names leave no gap, so a position in this list is not an entry index for the reader.
std::vector<std::string> archive_entry_names(const ZipReader& archive) {
  std::vector<std::string> names;
  const auto count = archive.entry_count();
  names.reserve(count);
  for (std::size_t index = 0; index < count; index++) {
    if (auto name = archive.entry_name(index)) names.push_back(std::move(*name));
  }
  return names;
}

Result<Json> read_archive_json(const ZipReader& archive, const std::string& entry) {
  const auto index = archive.find(entry);
  if (!index) return fail("{} is missing", entry);
  // The cap of 67,108,864 bytes bounds the memory that one entry can take.
  const auto text = TRY(archive.read_entry(*index, std::size_t{64} << 20U));
  return parse_json(text);
}

std::optional<RelativePath> safe_archive_path(std::string_view entry) {
  auto text = replace_all(entry, "\\", "/");
  std::string_view rest = text;
  while (rest.starts_with('/')) rest.remove_prefix(1);
  // A colon could name a drive or, on NTFS, an alternate stream of a file.
  if (rest.empty() || contains(rest, ":")) return std::nullopt;
  std::vector<std::string_view> parts;
  for (const auto part : split(rest, '/')) {
    if (part.empty() || part == ".") continue;
    // "mods/../config//a.json" becomes "config/a.json", while "../a" is refused because there is
    // no piece left to drop.
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  if (parts.empty()) return std::nullopt;
  // The parts are views into `text`; they are copied into strings here for `join`.
  std::vector<std::string> pieces(parts.begin(), parts.end());
  // The checked type also refuses device names, wildcards and trailing dots, which Windows would act on.
  auto path = RelativePath::check(join(pieces, "/"));
  if (!path) return std::nullopt;
  return std::move(*path);
}

bool pack_entry_skipped(std::string_view relative_path) {
  // Lower-cased because Windows ignores case in file names; the words compared below must
  // therefore be lower case too.
  const auto path = to_lower(replace_all(relative_path, "\\", "/"));
  const auto slash = path.rfind('/');
  const std::string_view file =
      slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
  // The launcher's records beside the game's files: .quarlix-launcher-mods.json, .mirn-mods-sync.json, ...
  if (file.starts_with('.')) return true;
  // The client mod, its modules and its saved login (config/quarlix-backend.json), the session hand-off.
  if (contains(path, "quarlix")) return true;
  // What the client mod and the launcher tell each other.
  if (path.starts_with("mirn/")) return true;
  if (contains(file, "token") || contains(file, "credential")) return true;
  return path.ends_with(".lock") || path.ends_with(".part") || path.ends_with(".tmp");
}

// Writes wherever `file` points, so the caller must have checked the path. The parent folder has
// to exist before the open. A failure midway leaves a partly written file.
Result<void> extract_archive_entry(const ZipReader& archive, std::size_t index, const Path& file) {
  TRY(create_directories(file.parent()));
  auto out = TRY(platform::File::open(file, platform::OpenMode::kTruncate));
  return archive.stream_entry(index, [&](std::string_view piece) { return out.write(piece); });
}

Result<std::uint64_t> extract_archive_tree(const ZipReader& archive, std::string_view prefix, const Path& folder) {
  std::uint64_t written = 0;
  std::vector<std::string> left_out;
  const auto count = archive.entry_count();
  for (std::size_t index = 0; index < count; index++) {
    // An unreadable name ends the extraction here, whereas `archive_entry_names` passes over it.
    const auto name = TRY(archive.entry_name(index));
    if (!name.starts_with(prefix) || name.ends_with('/') || name.ends_with('\\')) continue;
    const auto relative = safe_archive_path(std::string_view(name).substr(prefix.size()));
    if (!relative) continue;
    // Judges the cleaned path and not the raw name, so "x/../mirn/a" is recognised as "mirn/a".
    if (pack_entry_skipped(relative->text())) {
      left_out.push_back(name);
      continue;
    }
    TRY(extract_archive_entry(archive, index, folder / *relative));
    written++;
  }
  if (!left_out.empty()) log_line("Left out of the import, as the launcher's own: {}", join(left_out, ", "));
  return written;
}

bool has_mods_folder(const std::vector<std::string>& names) {
  // Looks at file paths too, since an archive need not hold an entry for the folder itself.
  // "mods/a.jar" counts, "pack/mods/a.jar" does not.
  return std::ranges::any_of(names, [](const std::string& name) { return name.starts_with("mods/"); });
}

std::vector<std::string> top_level_names(const std::vector<std::string>& names) {
  std::vector<std::string> tops;
  for (const auto& name : names) {
    // Without a '/', `find` gives `npos` and the whole name is taken: "a/b", "a/c" and "d" give
    // "a" and "d". A name with a leading '/' has an empty first piece and is dropped.
    const auto top = std::string(std::string_view(name).substr(0, name.find('/')));
    if (!top.empty() && std::ranges::find(tops, top) == tops.end()) tops.push_back(top);
  }
  return tops;
}

std::string pack_file_name(std::string_view name) {
  std::string result;
  for (const char32_t c : to_chars(name)) {
    // The range test must come before the cast, which would cut U+0141 down to 0x41, an 'A'. Each
    // code point gives one character: "Über Pack" becomes "_ber_Pack".
    const bool kept =
        c < 0x80 && (is_ascii_alphanumeric(static_cast<char>(c)) || c == '.' || c == '_' || c == '+' || c == '-');
    result += kept ? static_cast<char>(c) : '_';
  }
  return result;
}

// The result is a view into the caller's text and is empty when the name ends in a separator.
std::string_view last_path_part(std::string_view name) {
  const auto cut = name.find_last_of("/\\");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

}  // namespace mirn
