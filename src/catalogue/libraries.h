#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/version_json.h"
#include "net/download.h"
#include "platform/machine.h"

// What a version's rules and library names mean on one machine. Pure; any thread.

namespace mirn {

using FeatureSet = std::map<std::string, bool>;

/// Whether the owner of `rules` applies on `target`'s system, on x86_64: the last rule that applies decides, and with
/// rules of which none applies the answer is no. An empty list always applies; a feature missing from `features` is
/// false.
bool rules_allow(const std::vector<Rule>& rules, const FeatureSet& features, const platform::GameTarget& target);

/// "a.b:lib:1.0:x@zip" to "a/b/lib/1.0/lib-1.0-x.zip"; empty for a name of fewer than three parts. Not checked: it
/// reaches the disk only as a `RelativePath`.
std::string maven_path(std::string_view name);

/// A library's identity without its version: group:artifact, with the classifier after it where there is one.
std::string library_key(std::string_view name);

/// A loader profile's libraries, then those of the version it inherits from whose key none of the profile's has.
std::vector<Library> merge_libraries(const std::vector<Library>& profile, const std::vector<Library>& inherited);

/// One file that a launch needs of the libraries folder.
struct LibraryFile {
  Path path;
  std::string url;  ///< Empty when nobody serves it: an installer made it.
  std::string sha1;
  std::uint64_t size = 0;
  bool native = false;                 ///< An archive of native code to unpack.
  std::vector<std::string> checksums;  ///< With no `sha1`: digests of which the file must match one.
};

/// The files of the libraries that apply on `target`, each below `libraries`, in the order of the list: a library's
/// jar, then its native archive, each path once. Libraries of another system's natives, and those that say the game
/// does not need them (`clientreq` false), are left out. Fails with
/// `library {name}: unsafe path "..."` for a path that would leave the folder.
Result<std::vector<LibraryFile>> library_files(const std::vector<Library>& libraries, const Path& folder,
                                               const platform::GameTarget& target);

/// The download of one library file. One that names no repository comes from `library_host`, the game's own; one
/// without a digest is checked against its repository's when it arrives.
DownloadTask library_task(const LibraryFile& file, const Path& libraries, std::string_view library_host);

}  // namespace mirn
