#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/path.h"
#include "platform/files.h"

// What the media lists share: one listing per folder, the side files beside a recording, titles, and the one order
// of every list. Any thread.

namespace mirn {

/// One read of a folder: the entries in the system's order, and by name for the tests of siblings.
class FolderListing {
 public:
  /// Every entry with its size, time and kind.
  explicit FolderListing(const Path& folder);
  /// Size, time and kind only for the entries whose name ends with one of `extensions` (with their dots); of the
  /// others the name is enough.
  FolderListing(const Path& folder, std::initializer_list<std::string_view> extensions);

  const std::vector<platform::DirectoryEntry>& entries() const { return entries_; }
  const platform::DirectoryEntry* find(const std::string& name) const;
  bool has(const std::string& name) const { return find(name) != nullptr; }

 private:
  // Open addressing over the entries, at most half full: one array, and no node or copy of a name per entry for a big
  // folder's listing to allocate and pull through the cache.
  struct Slot {
    std::uint32_t tag = 0;    ///< High bits of the name's hash, which spare most comparisons of names.
    std::uint32_t entry = 0;  ///< Index into `entries_` plus one; 0 when free.
  };

  std::vector<platform::DirectoryEntry> entries_;
  std::vector<Slot> slots_;
};

/// The name without `extension` (given without its dot) when the name ends with exactly that extension.
std::optional<std::string> stem_with_extension(std::string_view file_name, std::string_view extension);

/// The JSON of a side file; null when it is missing, unreadable or no JSON.
Json read_frame_meta(const Path& path);

/// A side file about to be changed: null when it is missing, else its JSON. Fails when it cannot be read or is no
/// JSON, so that a change never replaces what another program wrote.
Result<Json> read_side_file_for_change(const Path& path);

/// Sets "title" (in its place, or last) in `meta`, which becomes an object when it is none, and replaces the file
/// with it, pretty-printed.
Result<void> write_title(const Path& path, Json meta, std::string_view title);

/// Checks the title, then sets it in the side file as `write_title` does, over what `read_side_file_for_change` read.
/// Fails with "{recording} is gone" once the recording has been deleted. Takes turns with `delete_media_files`
/// through the side file's `PathLock`, which whoever else changes a side file holds across its read and write.
Result<void> retitle_side_file(const Path& path, const Path& recording, std::string_view title);

/// Moves `made` over `sibling` of the recording, in the side file's turn as `retitle_side_file` writes. Fails with
/// "{recording} is gone", and removes `made`, once the recording has been deleted.
Result<void> replace_sibling_in_turn(const Path& side_file, const Path& recording, const Path& made,
                                     const Path& sibling);

/// Pretty-printed with two blanks, through a temporary sibling.
Result<void> write_side_file(const Path& path, const Json& meta);

/// Trimmed of Unicode white space; fails with "The title must be 1 - 48 characters".
Result<std::string> check_title(std::string_view title);

/// The value when it is an integer that fits a signed 64-bit number.
std::optional<std::int64_t> exact_integer(const Json& value);

/// Unix milliseconds, 0 before 1970.
std::int64_t modified_ms(const platform::FileInfo& info);

/// Newest `created` first, stable; elements without an integer `created` last.
void sort_media_list(Json& list);

/// Deletes these siblings in order, then the side file ("{name}.json"), all in the side file's turn, and stops at the
/// first that exists but cannot be deleted, with its error. The recording goes first among the siblings.
Result<void> delete_media_files(const Path& folder, std::string_view name, std::initializer_list<FixedName> extensions);

}  // namespace mirn
