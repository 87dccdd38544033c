/*
 * Finds or installs the Java runtime for a component and returns the path of its executable.
 * ensure_java_runtime answers at once when the executable and the marker are there; otherwise it
 * takes a lock on the folder and fetches two documents, the runtime list and the manifest that the
 * list names. The manifest becomes a Plan of downloads, executable flags and links, carried out in
 * that order. The marker is written last, so an installation that stopped halfway is not taken for
 * a finished one.
 */
#include "catalogue/java_runtime.h"

#include "base/text.h"
#include "catalogue/game_services.h"
#include "core/files.h"
#include "core/paths.h"
#include "net/http.h"

namespace mirn {
namespace {

constexpr std::string_view kRuntimeList = "/v1/products/java-runtime/2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json";
constexpr std::size_t kWorkers = 8;

struct Runtime {
  Path folder;
  Path java;
  Path marker;

  // Both are needed: the executable may arrive long before the last download, and a marker alone
  // says nothing about a program deleted since.
  bool ready() const { return is_file(java) && is_file(marker); }
};

struct Link {
  Path path;
  std::string target;
};

// What the manifest asks for beyond the downloads: folders at once, executable flags and links once the files are
// there.
struct Plan {
  std::vector<DownloadTask> tasks;
  std::vector<Path> executables;
  std::vector<Link> links;
};

// A link's target, seen from the folder that holds the link, must stay inside the runtime.
bool link_stays_inside(const RelativePath& link, std::string_view target) {
  if (target.empty() || target.starts_with('/') || target.starts_with('\\') || contains(target, ":")) return false;
  // Depth of the folder that holds the link. For the link "bin/java" it is 1, so "../lib/x" goes
  // 0, 1, 2 and passes, while "../../x" reaches -1 and is refused.
  auto depth = static_cast<std::ptrdiff_t>(split(link.text(), '/').size()) - 1;
  // The pieces are views: the text that they point into must outlive the loop.
  const auto slashed = replace_all(target, "\\", "/");
  for (const auto piece : split(slashed, '/')) {
    if (piece == "..") {
      // Tested at every step, because a target such as "../../a/b" leaves the runtime on the way
      // even though its final depth is not negative.
      if (--depth < 0) return false;
    } else if (!piece.empty() && piece != ".") {
      ++depth;
    }
  }
  return true;
}

// Entries with an unsafe name, an unknown type or no raw download are left out without an error. A
// manifest without `files` gives an empty plan, and `install_runtime` then fails if no Java
// executable is there.
Plan plan_runtime(const Json& manifest, const Runtime& runtime) {
  Plan plan;
  const auto& files = member(manifest, "files");
  if (!files.is_object()) return plan;
  for (const auto& [name, entry] : files.items()) {
    const auto relative = RelativePath::check(name);
    if (!relative || name.starts_with('/') || name.starts_with('\\')) continue;
    const auto target = runtime.folder / *relative;
    const auto& type = text_at(entry, "type");
    if (type == "directory") {
      std::ignore = create_directories(target);
    } else if (type == "file") {
      const auto& raw = member(member(entry, "downloads"), "raw");
      if (!raw.is_object()) continue;
      plan.tasks.push_back({text_at(raw, "url"), target, text_at(raw, "sha1"), integer_at(raw, "size")});
      if (flag_at(entry, "executable")) plan.executables.push_back(target);
    } else if (type == "link") {
      if (link_stays_inside(*relative, text_at(entry, "target")))
        plan.links.push_back({target, text_at(entry, "target")});
    }
  }
  return plan;
}

// On Windows both do nothing; elsewhere a runtime does not start without them.
Result<void> finish_files(const Plan& plan) {
  for (const auto& program : plan.executables) TRY(platform::make_executable(program));
  for (const auto& link : plan.links) {
    // Something already at the link's path, such as a link from an earlier attempt, is kept, so a
    // repeated installation does not fail on it.
    if (platform::file_info(link.path)) continue;
    std::ignore = create_directories(link.path.parent());
    TRY(platform::create_link(link.path, link.target));
  }
  return {};
}

Result<std::string> manifest_url(std::string_view component, const platform::GameTarget& target) {
  const auto list_url = TRY(game_service_url(GameService::kJavaRuntimes, kRuntimeList));
  const auto list = TRY(http_get_json(list_url).map_error(prefixed("java runtime list: ")));
  return runtime_manifest_url(list, component, target);
}

Result<void> install_runtime(std::string_view component, const Runtime& runtime, const DownloadProgress& progress,
                             const platform::GameTarget& target) {
  const auto url = TRY(manifest_url(component, target));
  const auto manifest = TRY(http_get_json(url).map_error(prefixed("java manifest: ")));
  const auto plan = plan_runtime(manifest, runtime);
  TRY(download_parallel(plan.tasks, kWorkers, progress));
  TRY(finish_files(plan));
  // A marker without a program would stand for a runtime that can never start.
  if (!is_file(runtime.java)) {
    return fail("java manifest: it delivers no bin/{} for {}", target.java_executable, component);
  }
  // A failure to write the marker is ignored because the runtime itself is usable; the next call
  // finds no marker and goes through the installation again.
  std::ignore = replace_file(runtime.marker, component, {".tmp", Durability::kCached});
  return {};
}

}  // namespace

Result<std::string> runtime_manifest_url(const Json& list, std::string_view component,
                                         const platform::GameTarget& target) {
  const auto& builds = member(member(list, target.runtime_key), component);
  // Only the first build is looked at. A platform, component or build that is not listed ends in
  // the same error as an address that is no text.
  const auto& url = member(member(element(builds, 0), "manifest"), "url");
  if (!url.is_string()) return fail("no Java runtime {} for {}", component, target.runtime_key);
  return as_text(url);
}

std::string runtime_component(const VersionJson& version) {
  if (!version.java_version) return "jre-legacy";
  return version.java_version->component.empty() ? "java-runtime-delta" : version.java_version->component;
}

Result<Path> ensure_java_runtime(std::string_view component, const DownloadProgress& progress,
                                 const platform::GameTarget& target) {
  if (component.empty()) component = "java-runtime-delta";
  const auto name = FileName::check(component);
  // The component becomes a folder name, and "." would stand for the folder that holds all
  // runtimes.
  if (!name || component == ".") return fail("no Java runtime {} for {}", component, target.runtime_key);
  const auto folder = runtime_dir() / *name;
  const Runtime runtime{folder, TRY((folder / "bin").child(target.java_executable)), folder / ".complete"};
  // Asked without the lock first, so that starting with an installed runtime never waits for
  // another installation.
  if (runtime.ready()) return runtime.java;
  const PathLock turn(runtime.folder);
  // Whoever held the turn before may have installed it.
  if (!runtime.ready()) TRY(install_runtime(component, runtime, progress, target));
  return runtime.java;
}

}  // namespace mirn
