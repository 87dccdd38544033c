/*
 * Takes a server from its settings record to a running Java process. start_hosted_server claims
 * the record and a registry entry, then run_start tests the port, loads the version file, fetches
 * the jar if none is there, finds Java and spawns the process, which follow_server_process takes
 * over. A failed stage returns early through its result, and start_hosted_server then clears the
 * entry, either as an error or as a finished stop. The functions at the end do no I/O: they build
 * the Java arguments and pick a Paper download from either of two JSON shapes.
 */
#include "hosting/server_start.h"

#include <algorithm>

#include "base/encoding.h"
#include "base/text.h"
#include "catalogue/java_runtime.h"
#include "catalogue/loader_addresses.h"
#include "catalogue/loader_install.h"
#include "catalogue/version_manifest.h"
#include "config/settings_store.h"
#include "core/deployment.h"
#include "core/files.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "hosting/hosted_servers.h"
#include "hosting/running_servers.h"
#include "net/download.h"
#include "net/http.h"
#include "platform/sockets.h"

namespace mirn {
namespace {

constexpr std::string_view kDefaultRuntime = "java-runtime-delta";

// A version file without a runtime component, or with an empty one, gets the default.
std::string runtime_of(const VersionJson& version) {
  if (version.java_version && !version.java_version->component.empty()) return version.java_version->component;
  return std::string(kDefaultRuntime);
}

Result<std::string> paper_url(std::string_view key, std::string_view path) {
  const auto base = without_suffix(deployment_text(key), "/");
  if (base.empty()) return fail("no address for {} in the deployment", key);
  return fmt::format("{}{}", base, path);
}

Result<PaperDownload> find_paper_download(const std::string& version) {
  const auto encoded = percent_encode(version);
  // Any failure of the newer interface, be it an unset address, a failed request or a build
  // without a url, falls through to the older one. Only the older one's errors reach the caller.
  if (const auto newer =
          paper_url("paperFillUrl", fmt::format("/v3/projects/paper/versions/{}/builds/latest", encoded))) {
    if (const auto build = http_get_json(*newer)) {
      if (auto download = paper_download_of_build(*build)) return std::move(*download);
    }
  }
  const auto base = TRY(paper_url("paperApiUrl", fmt::format("/v2/projects/paper/versions/{}", encoded)));
  const auto builds = http_get_json(fmt::format("{}/builds", base));
  auto download = builds ? paper_download_of_builds(*builds, base) : std::nullopt;
  if (!download) return fail("Paper has no build for {} yet", version);
  return std::move(*download);
}

Result<std::string> fabric_server_url(const std::string& version) {
  const auto loader = TRY(latest_fabric_loader(version));
  const auto list = http_get_json_list(TRY(loader_service_url(LoaderService::kFabricMeta, "/v2/versions/installer")));
  if (!list || list->empty()) return fail("fabric installer list not reachable");
  // The first entry whose mark is the boolean true wins, else the first of the list; the emptiness
  // test above makes front() valid.
  const auto stable = std::ranges::find_if(*list, [](const Json& entry) { return member(entry, "stable") == true; });
  const auto& installer = text_at(stable == list->end() ? list->front() : *stable, "version");
  return loader_service_url(LoaderService::kFabricMeta,
                            fmt::format("/v2/versions/loader/{}/{}/{}/server/jar", percent_encode(version),
                                        percent_encode(loader), percent_encode(installer)));
}

// Into a folder beside it first, so that a jar that failed its check is never there for a later start to run.
Result<void> fetch_server_jar(const HostedServer& server, const VersionJson& version, const Path& jar,
                              const FileName& jar_name) {
  const auto staged = jar.parent() / ".incoming" / jar_name;
  // The stages run inside a lambda so that a TRY leaves only the lambda, and the clean-up below
  // runs for each of their failures.
  const auto fetched = [&]() -> Result<void> {
    if (server.type == "vanilla") {
      if (!version.downloads || !version.downloads->server) return fail("no server download for this version");
      return download_file(version.downloads->server->url, staged, version.downloads->server->sha1);
    }
    if (server.type == "fabric") return download_file(TRY(fabric_server_url(server.mc_version)), staged, "");
    const auto paper = TRY(find_paper_download(server.mc_version));
    TRY(download_file(paper.url, staged, ""));
    // Paper's checksum is a SHA-256, so it is computed here from the staged file; the vanilla
    // SHA-1 goes into download_file instead.
    if (!sha1_matches(paper.sha256, TRY(sha256_file_hex(staged)))) return fail("checksum mismatch for {}", jar.name());
    return {};
  }();
  if (fetched) return platform::rename_replacing(staged, jar);
  std::ignore = remove_file_if_present(staged);
  std::ignore = remove_file_if_present(jar);
  return Failure(fetched.error());
}

Result<Path> server_java(const VersionJson& version) {
  auto java = [&]() -> Result<Path> {
    const auto chosen = settings_snapshot().java_path;
    // A chosen path that is not a file is passed over without an error, and the version's own
    // runtime is used.
    if (!chosen.empty() && is_file(Path(chosen))) return Path(chosen);
    return ensure_java_runtime(runtime_of(version), status_event_progress("Downloading Java"));
  }();
  // The windowless Java would hide a server's console from us.
  if (java && equals_ignore_case(java->name(), "javaw.exe")) return java_exe_beside(*java);
  return java;
}

Result<void> run_start(const HostedServer& server, const FileName& jar_name) {
  const auto& id = server.id;
  if (server.port < 1 || server.port > 65535) return fail("the port must be between 1024 and 65535");
  // The range test comes first because the cast would wrap: 65536 would become 0.
  if (!platform::can_listen_on_port(static_cast<std::uint16_t>(server.port)))
    return fail("port {} is already in use", server.port);
  const auto version = TRY(load_version_json(server.mc_version));
  const auto folder = hosted_server_dir(id);
  const auto jar = folder / jar_name;
  if (!is_file(jar)) {
    emit_server_log(id, fmt::format("Downloading the {} server {}\u2026", server.type, server.mc_version));
    TRY(create_directories(folder));
    TRY(fetch_server_jar(server, version, jar, jar_name));
  }
  const auto java = TRY(server_java(version));
  // The last look at the token before a process exists. A stop that comes after it is found by
  // follow_server_process through the "stopping" state.
  TRY(check_cancelled());
  auto started = platform::spawn({
      .program = java,
      .arguments = server_java_arguments(server.memory_mb, jar),
      .directory = folder,
      .input = platform::Stream::kPipe,
      .output = platform::Stream::kPipe,
      .error = platform::Stream::kPipe,
  });
  if (!started) return fail("could not start Java: {}", started.error().text);
  follow_server_process(id, std::move(*started),
                        fmt::format("[Launcher] Started {} on port {}", server.name, server.port));
  return {};
}

// Holds copies, so that the settings lock is released before the slow stages begin.
struct ClaimedServer {
  HostedServer server;
  FileName jar_name;
  CancelToken token;
};

// The record is found and the start registered under the settings lock, as a deletion checks and removes under it:
// the deletion sees this start, or the start finds no record.
Result<ClaimedServer> claim_server(const std::string& id) {
  const auto settings = lock_settings();
  const auto found = std::ranges::find(settings->servers, id, &HostedServer::id);
  if (found == settings->servers.end()) return fail("unknown server");
  // The type names the jar's file, and a restored backup may carry anything.
  if (!is_hosted_server_type(found->type)) return fail("unknown server type");
  auto jar_name = TRY(FileName::check(fmt::format("{}-server.jar", found->type)));
  // Registered last: a failure of the tests above leaves no entry that somebody would have to
  // remove.
  auto token = register_starting_server(id);
  if (!token) return fail("the server is already running");
  return ClaimedServer{*found, std::move(jar_name), std::move(*token)};
}

}  // namespace

void start_server_in_background(const std::string& id) {
  run_in_background([id] {
    if (const auto started = start_hosted_server(id); !started) show_toast("error", started.error().text);
  });
}

Result<void> start_hosted_server(const std::string& id) {
  // A failed claim returns here, before the clean-up: a second start of a running server must not
  // erase the first one's entry.
  const auto [server, jar_name, token] = TRY(claim_server(id));
  emit_server_state(id);
  // run_start gets no token as an argument, so the scope must stand before it and last until it
  // returns.
  const CancelScope scope(token);
  const auto started = run_start(server, jar_name);
  if (started) return {};
  // Whatever a stage made of it, a start that the player stopped ends as a stop does.
  if (server_state(id) == "stopping") {
    end_stopped_start(id);
    return {};
  }
  return Failure(forget_running_server(id, started.error()));
}

std::vector<std::string> server_java_arguments(std::int64_t memory_mb, const Path& jar) {
  // The initial heap is capped at 1024 MB and at the maximum, since Java refuses a larger initial
  // than maximum heap: 4096 gives -Xmx4096M and -Xms1024M, 512 gives 512 for both. Java's own
  // options stand before -jar, the server's after the jar.
  return {fmt::format("-Xmx{}M", memory_mb), fmt::format("-Xms{}M", std::min<std::int64_t>(memory_mb, 1024)), "-jar",
          jar.text(), "nogui"};
}

std::optional<PaperDownload> paper_download_of_build(const Json& build) {
  const auto& download = member(member(build, "downloads"), "server:default");
  const auto& url = text_at(download, "url");
  if (url.empty()) return std::nullopt;
  return PaperDownload{url, text_at(member(download, "checksums"), "sha256")};
}

std::optional<PaperDownload> paper_download_of_builds(const Json& builds, const std::string& base) {
  const auto& list = list_at(builds, "builds");
  if (list.empty()) return std::nullopt;
  // The last element is taken as it stands, without comparing build numbers. Build 196 with the
  // name paper.jar gives the base followed by /builds/196/downloads/paper.jar.
  const auto& last = list.back();
  const auto& application = member(member(last, "downloads"), "application");
  return PaperDownload{
      fmt::format("{}/builds/{}/downloads/{}", base, as_integer(member(last, "build")), text_at(application, "name")),
      text_at(application, "sha256")};
}

}  // namespace mirn
