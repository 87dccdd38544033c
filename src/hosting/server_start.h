#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/path.h"

// The start of a local server, from its registry entry to a running Java process: the port test, the version file,
// the server jar of its type (fetched once, then kept), the Java runtime and the process. Runs on a thread of its
// own; what the player sees of it comes as console lines, state events and, on failure, a toast. A stop during the
// start ends it before the process exists, or carries it out as soon as it does.

namespace mirn {

/// Starts `start_hosted_server` on a detached thread; its failure becomes an error toast.
void start_server_in_background(const std::string& id);

/// Fails with "unknown server", "unknown server type", "the server is already running", "port {} is already in use",
/// or the text of the stage that failed. A server stopped while it started ends quietly, as a success.
Result<void> start_hosted_server(const std::string& id);

/// The Java arguments for a server of `memory_mb` that runs `jar`.
std::vector<std::string> server_java_arguments(std::int64_t memory_mb, const Path& jar);

/// Where a Paper build is fetched from and the SHA-256 that it must have.
struct PaperDownload {
  std::string url;
  std::string sha256;
};

/// From the newer interface's latest build. Nothing without a download address.
std::optional<PaperDownload> paper_download_of_build(const Json& build);
/// From the older interface's build list and its base address: the last build. Nothing when there is none.
std::optional<PaperDownload> paper_download_of_builds(const Json& builds, const std::string& base);

}  // namespace mirn
