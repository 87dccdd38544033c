#pragma once

#include <string_view>

#include "base/json.h"
#include "catalogue/version_manifest.h"

// What the profile pages show of the catalogue: every version, and the pictures of the patch notes. Both are kept for
// 10 minutes in the catalogue cache; they block on the network and run on a request's worker.

namespace mirn {

/// Rows {id, type, released} in the manifest's order. Fails with "version list: {}".
Result<Json> list_mc_versions();

/// Version id -> {image, title}, from the launcher-content host's patch notes. Fails with the GET's text.
Result<Json> version_art();

Json version_rows(const Manifest& manifest);
/// The first usable entry of each version, its picture made absolute against `base` (no final '/').
Json version_art_of(const Json& patch_notes, std::string_view base);

}  // namespace mirn
