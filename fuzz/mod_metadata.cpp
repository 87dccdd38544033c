// A mod jar: what it says of itself, the jars nested in it and the versions it asks for.
#include "core/zip.h"
#include "fuzz_support.h"
#include "mods/mod_check.h"
#include "mods/mod_files.h"

using namespace mirn;

// Tries the input through both ways into a jar: as a file, because read_mod_metadata takes a path,
// and as an archive in memory for the steps after it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Path jar = fuzz::scratch_folder() / "mod.jar";
  const auto bytes = fuzz::bytes_of(data, size);
  // A failed write skips this reader alone; the in-memory part still runs.
  if (write_file(jar, bytes)) std::ignore = read_mod_metadata(jar);
  const auto archive = ZipReader::open_bytes(std::string(bytes));
  if (!archive) return 0;
  std::vector<ProvidedMod> provided;
  // The list filled here is used again below: each nested jar's version is matched against the
  // predicates of every dependency, beside the mod's own version.
  walk_nested_mod_jars(*archive, 0, provided);
  const auto index = archive->find("fabric.mod.json");
  if (!index) return 0;
  const auto text = archive->read_entry(*index, 1 << 20);
  if (!text) return 0;
  const auto metadata = parse_json(*text);
  if (!metadata) return 0;
  const auto version = as_text(member(*metadata, "version"));
  std::ignore = parse_mod_version(version);
  for (const auto* key : {"depends", "breaks"}) {
    for (const auto& dependency : read_dependency_map(*metadata, key)) {
      std::ignore = version_matches(version, dependency.predicates);
      for (const auto& mod : provided) std::ignore = version_matches(mod.version, dependency.predicates);
    }
  }
  return 0;
}
