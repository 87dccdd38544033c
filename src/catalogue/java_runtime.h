#pragma once

#include <string>
#include <string_view>

#include "catalogue/version_json.h"
#include "net/download.h"
#include "platform/machine.h"

// The Java runtimes that the game's publisher distributes, installed under runtime/{component}. Blocks the calling
// thread and honours its cancel token. Installations of one component take turns.

namespace mirn {

/// What a version's game runs on: its `javaVersion`'s component, "java-runtime-delta" when that is empty, and
/// "jre-legacy" for a version that names none.
std::string runtime_component(const VersionJson& version);

/// The manifest of the first build that the runtime list offers for the component. Fails with "no Java runtime {} for
/// {}".
Result<std::string> runtime_manifest_url(const Json& list, std::string_view component,
                                         const platform::GameTarget& target);

/// The runtime's Java executable (bin/javaw.exe on Windows), installed first unless its folder holds it and the marker
/// `.complete`. An empty component means "java-runtime-delta". Fails with "no Java runtime {} for {}", "java runtime
/// list: {}", "java manifest: {}" (also for a manifest that delivers no Java executable), "{n} downloads failed,
/// first: {}" or "cancelled"; the files that arrived stay and count next time.
Result<Path> ensure_java_runtime(std::string_view component, const DownloadProgress& progress = {},
                                 const platform::GameTarget& target = platform::game_target());

}  // namespace mirn
