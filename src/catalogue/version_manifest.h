#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/record.h"
#include "catalogue/version_json.h"

// The publisher's list of every game version, and the vanilla version files that it points to. These block, honour
// the calling thread's cancel token ("cancelled") and must not run on the UI thread.

namespace mirn {

struct ManifestVersion {
  std::string id;
  std::string url;
  std::string sha1;
  std::string type;  ///< As the document gives it: "release", "snapshot", "old_beta", "old_alpha"...
  std::string release_time;

  void describe(Fields& fields);
};

struct Manifest {
  std::vector<ManifestVersion> versions;  ///< In the document's order.

  void describe(Fields& fields);
};

/// Fetched anew on every call. Fails with the transport's text, "{url}: HTTP {status}", "stream did not contain valid
/// UTF-8" or the JSON reader's text.
Result<Manifest> fetch_version_manifest();

/// The file of a version id, versions/{id}/{id}.json. Fails for an id that cannot be a folder's name.
Result<Path> version_file_path(std::string_view id);

/// The version file of `id`, fetched when it is missing or differs from the manifest's digest. When the manifest cannot
/// be had, a file already there is read unchecked, else this fails with "version list: {}". An id the manifest lacks
/// fails with "Minecraft {} not found", whatever is on the disk.
Result<VersionJson> load_version_json(std::string_view id);

}  // namespace mirn
