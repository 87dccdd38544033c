#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/loader_install.h"

// What the loaders share: a loader version id is a name from outside and becomes a folder only once checked, and a
// version file is accepted only when the path of each library stays inside the libraries folder.

namespace mirn {

/// For `map_error`: puts `prefix` in front, unless the error is a cancel, which stays "cancelled".
std::function<Error(Error)> in_context(std::string prefix);

/// `versions`/{id}/{id}.json. Fails with `unsafe file name "..."` for an id that is no single name.
Result<Path> loader_version_file(const Path& versions, std::string_view id);

/// Fails with `library {name}: unsafe path "..."` for the first library that applies on `target` and whose file would
/// lie outside the libraries folder.
Result<void> check_library_paths(const VersionJson& version,
                                 const platform::GameTarget& target = platform::game_target());

/// Parses and checks the version file of `id`.
Result<InstalledLoader> read_installed_loader(const Path& versions, std::string_view id);

/// "0.16.10" as 0, 16, 10: pieces between '.', '+' and '-', each 0 unless it is a decimal number that fits.
std::vector<std::uint64_t> loader_version_numbers(std::string_view version);

}  // namespace mirn
