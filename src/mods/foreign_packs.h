#pragma once

#include <string>

#include "core/zip.h"

// Other launchers' packs, handed over by `import_pack` once their index entry is found. Each accepts only Fabric
// packs (or packs without a loader) and makes a new imported profile, which a failed copy removes again.

namespace mirn {

/// A pack with `modrinth.index.json`: its files are downloaded from a short list of hosts and checked.
Result<std::string> import_modrinth_pack(const ZipReader& archive);

/// An instance exported with `mmc-pack.json` at `index` (at the root or in one top folder).
Result<std::string> import_mmc_instance(const ZipReader& archive, const std::string& index);

/// A pack with `manifest.json`: its mods come from the CurseForge website, one after the other; a file that cannot
/// be had is counted and named, and the import goes on.
Result<std::string> import_curseforge_pack(const ZipReader& archive);

/// Whether a Modrinth pack may download from this address: https to one of the allowed hosts, without a port.
bool is_allowed_pack_download(std::string_view url);

/// The name that a CurseForge download is saved under, from the address the answer came from.
std::string curseforge_file_name(std::string_view final_url, std::int64_t project, std::int64_t file);

}  // namespace mirn
