#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/path.h"
#include "core/zip.h"

// What every pack import does with its archive. Entry names come from strangers: they reach the disk only through
// `safe_archive_path`, which gives a `RelativePath` or nothing.

namespace mirn {

/// In archive order; names that cannot be read are left out.
std::vector<std::string> archive_entry_names(const ZipReader& archive);

/// At most the first 64 MiB of the entry, parsed. Fails with the zip reader's or the JSON reader's text.
Result<Json> read_archive_json(const ZipReader& archive, const std::string& entry);

/// The entry path as a path below the folder it is joined to: '\' counts as '/', leading '/' are dropped, "." and
/// empty pieces are skipped and ".." goes back one piece. None for a drive, a ':', a device name, a climb above the
/// start, or nothing at all.
std::optional<RelativePath> safe_archive_path(std::string_view entry);

/// Whether a file stays out of every pack, exported or imported, by its path below the instance folder: the
/// launcher's own records, the client mod with its login, and whatever may hold a secret or is half written.
bool pack_entry_skipped(std::string_view relative_path);

/// Writes every file entry under `prefix` into `folder`, streamed, skipping folder entries, unsafe paths and what
/// `pack_entry_skipped` keeps out, which it logs. Gives the number of files written; on a failure, those written so
/// far stay.
Result<std::uint64_t> extract_archive_tree(const ZipReader& archive, std::string_view prefix, const Path& folder);

/// Streams one entry into a file, replacing it.
Result<void> extract_archive_entry(const ZipReader& archive, std::size_t index, const Path& file);

bool has_mods_folder(const std::vector<std::string>& names);

/// The distinct first pieces of the names, in archive order.
std::vector<std::string> top_level_names(const std::vector<std::string>& names);

/// Replaces each character outside A-Z a-z 0-9 . _ + - with '_'.
std::string pack_file_name(std::string_view name);

/// The part after the last '/' or '\'.
std::string_view last_path_part(std::string_view name);

}  // namespace mirn
