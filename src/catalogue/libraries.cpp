/*
 * Turns a version's library list into files on disk and their downloads. library_files drops the
 * libraries that the rules or the platform exclude, and for the others collects the jar and the
 * native archive, whose paths come from the version file or from the maven name. Each path is
 * checked before it is joined to the folder. library_task then makes a download of one such file,
 * filling in a missing address or digest source. merge_libraries works on the lists before that,
 * matching libraries by a key without the version.
 */
#include "catalogue/libraries.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "base/text.h"

namespace mirn {
namespace {

constexpr std::string_view kArch = "x86_64";

// All conditions must hold; an empty system name or architecture restricts nothing.
bool rule_applies(const Rule& rule, const FeatureSet& features, const platform::GameTarget& target) {
  if (rule.os) {
    if (!rule.os->name.empty() && rule.os->name != target.os_name) return false;
    if (!rule.os->arch.empty() && rule.os->arch != kArch) return false;
  }
  // A feature that is missing counts as false. A rule that wants `x` false therefore applies to an
  // empty set, and one that wants it true does not.
  return std::ranges::all_of(rule.features, [&](const auto& wanted) {
    const auto found = features.find(wanted.first);
    return (found != features.end() && found->second) == wanted.second;
  });
}

std::string_view coordinate_of(std::string_view name) { return name.substr(0, name.find('@')); }

// The repository address, then the path, with one '/' between.
std::string repository_url(std::string_view base, std::string_view path) {
  if (base.empty() || path.empty()) return {};
  return fmt::format("{}/{}", without_suffix(base, "/"), path);
}

Result<Path> library_path(const Path& folder, const Library& library, std::string_view path) {
  const auto relative = RelativePath::check(path);
  if (!relative) return fail("library {}: {}", library.name, relative.error());
  return folder / *relative;
}

// Adds nothing, and still succeeds, when `downloads` lists no artifact or the name gives no path.
// Where `downloads` exists, address and digest come from it alone, and the library's own fields
// are not consulted.
Result<void> add_jar(std::vector<LibraryFile>& files, const Library& library, const Path& folder, bool native) {
  LibraryFile file{.native = native};
  std::string path;
  if (library.downloads) {
    if (!library.downloads->artifact) return {};
    const auto& artifact = *library.downloads->artifact;
    path = artifact.path.empty() ? maven_path(library.name) : artifact.path;
    file.url = artifact.url;
    file.sha1 = artifact.sha1;
    file.size = artifact.size;
  } else {
    path = maven_path(library.name);
    file.url = repository_url(library.url, path);
    file.sha1 = library.sha1;
    file.checksums = library.checksums;
    file.size = library.size;
  }
  if (path.empty()) return {};
  file.path = TRY(library_path(folder, library, path));
  files.push_back(std::move(file));
  return {};
}

Result<void> add_native_archive(std::vector<LibraryFile>& files, const Library& library, const Path& folder,
                                const platform::GameTarget& target) {
  const auto named = library.natives.find(std::string(target.os_name));
  if (named == library.natives.end()) return {};
  // "natives-windows-${arch}" becomes "natives-windows-64"; this text is both the key into
  // `classifiers` and the classifier in the path.
  const auto classifier = replace_all(named->second, "${arch}", "64");
  LibraryFile file{.native = true};
  std::string path;
  const Artifact* artifact = nullptr;
  if (library.downloads) {
    const auto found = library.downloads->classifiers.find(classifier);
    // With `downloads` present, a classifier that it does not list means no archive, rather than a
    // guessed address.
    if (found == library.downloads->classifiers.end()) return {};
    artifact = &found->second;
  }
  const auto own_path = maven_path(fmt::format("{}:{}", coordinate_of(library.name), classifier));
  if (artifact) {
    path = artifact->path.empty() ? own_path : artifact->path;
    file.url = artifact->url;
    file.sha1 = artifact->sha1;
    file.size = artifact->size;
  } else {
    path = own_path;
    file.url = repository_url(library.url, path);
  }
  if (path.empty()) return {};
  file.path = TRY(library_path(folder, library, path));
  files.push_back(std::move(file));
  return {};
}

/// The file's path below the libraries folder, with '/' between names.
std::string repository_path(const Path& file, const Path& libraries) {
  // Cuts off the folder and the separator after it. The minimum keeps `substr` from throwing when
  // the file's path is no longer than the folder's.
  auto relative = std::string_view(file.text()).substr(std::min(file.text().size(), libraries.text().size() + 1));
  return replace_all(relative, "\\", "/");
}

}  // namespace

bool rules_allow(const std::vector<Rule>& rules, const FeatureSet& features, const platform::GameTarget& target) {
  if (rules.empty()) return true;
  // Starts at no and is overwritten by each rule that applies. With "allow" for all followed by
  // "disallow" for osx, Linux keeps the yes of the first rule and osx ends with no.
  bool allowed = false;
  for (const auto& rule : rules) {
    if (rule_applies(rule, features, target)) allowed = rule.action == "allow";
  }
  return allowed;
}

// Only the group's dots become folders: "a.b:lib:1.0" gives "a/b/lib/1.0/lib-1.0.jar", with the
// version's dots kept and "jar" as the extension when no '@' follows.
std::string maven_path(std::string_view name) {
  const auto at = name.find('@');
  const auto extension = at == std::string_view::npos ? std::string_view("jar") : name.substr(at + 1);
  const auto parts = split(coordinate_of(name), ':');
  if (parts.size() < 3) return {};
  auto file = fmt::format("{}-{}", parts[1], parts[2]);
  if (parts.size() >= 4) file += fmt::format("-{}", parts[3]);
  return fmt::format("{}/{}/{}/{}.{}", replace_all(parts[0], ".", "/"), parts[1], parts[2], file, extension);
}

std::string library_key(std::string_view name) {
  const auto parts = split(coordinate_of(name), ':');
  // The classifier stays in the key so that "g:lib:2:natives-linux" and "g:lib:2" remain two
  // libraries; otherwise a profile's plain jar would push out the inherited natives.
  if (parts.size() >= 4) return fmt::format("{}:{}:{}", parts[0], parts[1], parts[3]);
  if (parts.size() >= 2) return fmt::format("{}:{}", parts[0], parts[1]);
  return std::string(name);
}

std::vector<Library> merge_libraries(const std::vector<Library>& profile, const std::vector<Library>& inherited) {
  std::unordered_set<std::string> keys;
  // Keys are taken from the profile alone, so duplicates inside either list survive the merge.
  for (const auto& library : profile) keys.insert(library_key(library.name));
  auto merged = profile;
  for (const auto& library : inherited) {
    if (!keys.contains(library_key(library.name))) merged.push_back(library);
  }
  return merged;
}

Result<std::vector<LibraryFile>> library_files(const std::vector<Library>& libraries, const Path& folder,
                                               const platform::GameTarget& target) {
  std::vector<LibraryFile> files;
  for (const auto& library : libraries) {
    if (!rules_allow(library.rules, {}, target) || library.clientreq == false) continue;
    const auto parts = split(coordinate_of(library.name), ':');
    const auto classifier = parts.size() >= 4 ? parts[3] : std::string_view();
    const bool native_jar = classifier == target.natives_classifier;
    // A classifier that does not start with "natives-" passes and is added as an ordinary jar.
    if (classifier.starts_with("natives-") && !native_jar) continue;
    // A library with a map of natives has its own jar only where the file gives one.
    if (library.natives.empty() || (library.downloads && library.downloads->artifact)) {
      TRY(add_jar(files, library, folder, native_jar));
    }
    TRY(add_native_archive(files, library, folder, target));
  }
  // Real version files list some libraries twice.
  std::set<Path> seen;
  // The first file with a path stays and later ones go, so the order of the list decides whose
  // address and digest are used.
  std::erase_if(files, [&](const LibraryFile& file) { return !seen.insert(file.path).second; });
  return files;
}

DownloadTask library_task(const LibraryFile& file, const Path& libraries, std::string_view library_host) {
  DownloadTask task{file.url, file.path, file.sha1, static_cast<std::int64_t>(file.size), {}, {}};
  if (task.url.empty() && !library_host.empty())
    task.url = fmt::format("{}/{}", without_suffix(library_host, "/"), repository_path(file.path, libraries));
  // Digest sources by rank: the file's own `sha1`, then its checksums, then the `.sha1` file
  // beside the download. The address has to be settled before this, since the last one is built
  // from it.
  if (task.sha1.empty()) task.checksums = file.checksums;
  if (task.sha1.empty() && task.checksums.empty() && !task.url.empty()) task.sha1_url = task.url + ".sha1";
  return task;
}

}  // namespace mirn
