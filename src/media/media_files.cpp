/*
 * Reads media folders and keeps the JSON side files beside recordings consistent while several
 * threads rename, replace and delete. Whoever changes a recording's files first takes the lock on
 * its side file's path, then checks that the recording still exists. Deletion takes the same lock
 * and leaves the side file until last, so a late change finds the recording gone instead of
 * bringing its files back. A listing reads its folder once and answers later lookups from memory.
 */
#include "media/media_files.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>

#include "base/text.h"
#include "core/files.h"
#include "media/media_folders.h"

namespace mirn {
namespace {

// Zero-width characters such as U+200B are not in this set, so they count as characters of a
// title.
bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The low bits of the hash choose the slot, so names that meet in a slot mostly differ in the high
// ones. Widening first keeps the shift valid where size_t has 32 bits; the tag is then 0 and the
// names decide.
std::uint32_t tag_of(std::size_t hash) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> 32); }

}  // namespace

// Every name ends with the empty string, so this asks for the details of all entries.
FolderListing::FolderListing(const Path& folder) : FolderListing(folder, {""}) {}

FolderListing::FolderListing(const Path& folder, std::initializer_list<std::string_view> extensions) {
  const auto looked_at = [extensions](std::string_view name) {
    return std::ranges::any_of(extensions, [name](std::string_view extension) { return name.ends_with(extension); });
  };
  // A folder that cannot be listed looks like an empty one.
  if (auto listed = platform::list_directory(folder, looked_at)) entries_ = std::move(*listed);
  // A power of two, so that `mask` can replace a division, and larger than the number of entries,
  // so that every search meets a free slot and ends. Three entries get 8 slots, none gets 1.
  slots_.resize(std::bit_ceil(2 * entries_.size() + 1));
  const auto mask = slots_.size() - 1;
  for (std::size_t index = 0; index < entries_.size(); ++index) {
    const auto hash = std::hash<std::string_view>()(entries_[index].name);
    auto slot = hash & mask;
    while (slots_[slot].entry != 0) slot = (slot + 1) & mask;
    slots_[slot] = {tag_of(hash), static_cast<std::uint32_t>(index + 1)};
  }
}

// Must hash and step exactly as the constructor does. The pointer leads into `entries_` and is
// good only while the listing lives.
const platform::DirectoryEntry* FolderListing::find(const std::string& name) const {
  const auto hash = std::hash<std::string_view>()(name);
  const auto mask = slots_.size() - 1;
  for (auto slot = hash & mask; slots_[slot].entry != 0; slot = (slot + 1) & mask) {
    if (slots_[slot].tag != tag_of(hash)) continue;
    const auto& entry = entries_[slots_[slot].entry - 1];
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// Only the last dot counts: "clip.mp4.tmp" has the extension "tmp" and the stem "clip.mp4". A name
// such as ".mp4" has no stem and gives nothing. Case matters.
std::optional<std::string> stem_with_extension(std::string_view file_name, std::string_view extension) {
  const auto dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || file_name.substr(dot + 1) != extension) return std::nullopt;
  return std::string(file_name.substr(0, dot));
}

// For showing only: null hides whether the file was missing or broken, so writing a change based
// on it could wipe a file that merely could not be read.
Json read_frame_meta(const Path& path) {
  const auto text = read_file(path);
  if (!text) return nullptr;
  return parse_json(*text).value_or(nullptr);
}

Result<Json> read_side_file_for_change(const Path& path) {
  auto text = read_file(path);
  if (failed_with(text, Cause::kNotFound)) return nullptr;
  if (!text) return fail("could not read {}: {}", path.name(), text.error().text);
  return parse_json(*text).map_error(prefixed(fmt::format("{} is no JSON: ", path.name())));
}

Result<void> write_title(const Path& path, Json meta, std::string_view title) {
  // Null, as read for a missing side file, starts a new object. In an existing object the other
  // keys stay.
  if (!meta.is_object()) meta = Json::object();
  meta["title"] = title;
  return write_side_file(path, meta);
}

Result<void> retitle_side_file(const Path& path, const Path& recording, std::string_view title) {
  const auto checked = TRY(check_title(title));
  // Held across the check, the read and the write, so that two changes cannot each start from the
  // same old text and lose one of them.
  const PathLock turn(path);
  // A deletion takes the recording before the side file: without it, this would write a side file of nothing.
  if (!is_file(recording)) return fail("{} is gone", recording.name());
  return write_title(path, TRY(read_side_file_for_change(path)), checked);
}

// `made` is finished before the call, so the lock is held only for the check and the rename.
Result<void> replace_sibling_in_turn(const Path& side_file, const Path& recording, const Path& made,
                                     const Path& sibling) {
  const PathLock turn(side_file);
  if (!is_file(recording)) {
    std::ignore = remove_file_if_present(made);
    return fail("{} is gone", recording.name());
  }
  return platform::rename_replacing(made, sibling);
}

Result<void> write_side_file(const Path& path, const Json& meta) {
  return replace_file(path, to_pretty_json_text(meta), {.durability = Durability::kCached});
}

Result<std::string> check_title(std::string_view title) {
  auto chars = to_chars(title);
  const auto first = std::ranges::find_if_not(chars, is_unicode_space);
  // The reverse search gives the place after the last character that is no space. In a title of
  // nothing but spaces `first` is the end and `last` the beginning, so the count is 0 and the
  // function returns before `first` is dereferenced.
  const auto last = std::find_if_not(chars.rbegin(), chars.rend(), is_unicode_space).base();
  const auto count = first < last ? last - first : 0;
  // Counts characters and not bytes, after trimming; blanks inside the title count.
  if (count == 0 || count > 48) return fail("The title must be 1 - 48 characters");
  return from_chars(std::u32string_view(&*first, static_cast<std::size_t>(count)));
}

std::optional<std::int64_t> exact_integer(const Json& value) {
  // Tested first because is_number_integer is true for unsigned numbers as well, and reading
  // 9223372036854775808 as signed would wrap. A value such as 3.0 is no integer here.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

std::int64_t modified_ms(const platform::FileInfo& info) { return std::max<std::int64_t>(info.modified_ms(), 0); }

void sort_media_list(Json& list) {
  if (!list.is_array()) return;
  // Each key is read once: a comparison that searched the object's keys would cost more with every element.
  auto& elements = list.get_ref<Json::array_t&>();
  std::vector<std::pair<std::optional<std::int64_t>, std::size_t>> keys;
  keys.reserve(elements.size());
  for (std::size_t index = 0; index < elements.size(); ++index)
    keys.emplace_back(exact_integer(member(elements[index], "created")), index);
  // Keys 5, none, 9, 5 come out as 9, 5, 5, none, with the two fives in their old order. Two
  // elements without a key compare as equal, as the sort requires.
  std::ranges::stable_sort(keys, [](const auto& a, const auto& b) {
    if (!b.first) return a.first.has_value();
    return a.first && *a.first > *b.first;
  });
  Json::array_t sorted;
  sorted.reserve(elements.size());
  // Each index occurs once in `keys`, so each element is moved out exactly once.
  for (const auto& [key, index] : keys) sorted.push_back(std::move(elements[index]));
  elements = std::move(sorted);
}

Result<void> delete_media_files(const Path& folder, std::string_view name,
                                std::initializer_list<FixedName> extensions) {
  const auto remove = [](const Path& file) -> Result<void> {
    if (const auto removed = remove_file_if_present(file); !removed)
      return fail("could not delete {}: {}", file.name(), removed.error().text);
    return {};
  };
  // In the turn of the side file's changes, so that a rename or a new cover is written before its file goes, or
  // finds the recording gone.
  const auto side_file = folder / media_file(name, ".json");
  const PathLock turn(side_file);
  // A file that is already gone counts as deleted, so a deletion that stopped halfway can be
  // repeated. The side file stays until its siblings are gone.
  for (const auto extension : extensions) TRY(remove(folder / media_file(name, extension)));
  return remove(side_file);
}

}  // namespace mirn
