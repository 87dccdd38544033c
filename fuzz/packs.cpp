// An archive offered for import: its directory, its entries and its extraction into a folder.
#include "core/zip.h"
#include "fuzz_support.h"
#include "mods/pack_archive.h"

using namespace mirn;

// Everything after the open works on one archive object, so listing, reading and extracting meet
// the same directory.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Path folder = fuzz::scratch_folder() / "extracted";
  const auto archive = ZipReader::open_bytes(std::string(fuzz::bytes_of(data, size)));
  if (!archive) return 0;
  // Goes by index, not by name, so entries that share a name are each read.
  for (std::size_t index = 0; index < archive->entry_count(); ++index) {
    std::ignore = archive->entry_name(index);
    std::ignore = archive->entry_size(index);
    std::ignore = archive->read_entry(index, 1 << 20);
  }
  const auto names = archive_entry_names(*archive);
  for (const auto* manifest : {"modrinth.index.json", "manifest.json", "mmc-pack.json", "zpack.json"}) {
    std::ignore = read_archive_json(*archive, manifest);
  }
  std::ignore = extract_archive_tree(*archive, "", folder);
  // The input itself chooses this name.
  if (!names.empty()) std::ignore = extract_archive_tree(*archive, names.front(), folder);
  if (archive->entry_count() > 0) std::ignore = extract_archive_entry(*archive, 0, folder / "one");
  // The folder's path is the same for every input, so leftovers would change what the next
  // extraction meets.
  std::ignore = remove_tree(folder);
  return 0;
}
