/*
 * Deletes marker files in the runtime and asset index folders, going on after a failed deletion.
 */
#include "catalogue/install_markers.h"

#include "core/files.h"
#include "core/paths.h"

namespace mirn {

void forget_install_markers() {
  for (const auto& runtime : entries_of(runtime_dir())) {
    // Links are passed over, so nothing is deleted in folders they lead to.
    if (runtime.is_directory() && !runtime.is_link) std::ignore = remove_file_if_present(runtime.path / ".complete");
  }
  for (const auto& marker : entries_of(assets_dir() / "indexes")) {
    if (marker.is_file() && marker.name.ends_with(".mirn-ok")) std::ignore = platform::remove_file(marker.path);
  }
}

}  // namespace mirn
