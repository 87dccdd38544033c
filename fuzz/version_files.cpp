// The publisher's documents: a version file, the version list and an asset index, all from the network.
#include "catalogue/assets.h"
#include "catalogue/libraries.h"
#include "catalogue/version_json.h"
#include "catalogue/version_list.h"
#include "catalogue/version_manifest.h"
#include "fuzz_support.h"

using namespace mirn;

// Offers the same text to every parser in turn. A parse that fails skips only the steps that need
// its result, so one input can reach several readers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = fuzz::bytes_of(data, size);
  static const Path& folder = fuzz::scratch_folder();
  if (auto version = parse_version_json_text(text)) {
    for (const auto& library : version->libraries) {
      std::ignore = maven_path(library.name);
      std::ignore = library_key(library.name);
      std::ignore = rules_allow(library.rules, {}, platform::kWindowsTarget);
    }
    // Merging the list with itself gives each library a counterpart of the same name.
    std::ignore = merge_libraries(version->libraries, version->libraries);
    // Resolved for Windows and then for Linux, since the files chosen can depend on the target.
    std::ignore = library_files(version->libraries, folder / "libraries", platform::kWindowsTarget);
    std::ignore = library_files(version->libraries, folder / "libraries", platform::kLinuxTarget);
  }
  if (const auto manifest = from_json_text<Manifest>(text)) std::ignore = version_rows(*manifest);
  std::ignore = from_json_text<AssetIndex>(text);
  // Takes whatever JSON value the text holds, not just an argument list out of a version file.
  if (const auto value = parse_json(text)) std::ignore = read_argument_list(*value);
  return 0;
}
