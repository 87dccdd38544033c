#include "catalogue/loader_installer.h"

#include "base/text.h"
#include "catalogue/forge_profile.h"
#include "catalogue/loader_addresses.h"
#include "catalogue/loader_catalogue.h"
#include "catalogue/loader_versions.h"
#include "core/cancel.h"
#include "core/files.h"
#include "core/paths.h"
#include "net/download.h"
#include "net/http.h"

namespace mirn {
namespace {

constexpr std::string_view kInstallingStatus = "Installing the mod loader (runs once, can take a minute)";

struct InstallerSource {
  std::string id;   ///< Of the version that it writes.
  std::string url;  ///< Of its jar, with the jar's digest at the same address followed by ".sha1".
};

struct Installer {
  Path jar;
  std::string sha1;
};

bool is_forge(const InstallerKind& kind) { return kind.marker == kForgeInstaller.marker; }

void tell(const LoaderStatus& status, std::string_view text) {
  if (status) status(text);
}

/// `build` is the name under which the repository keeps `version`.
Result<InstallerSource> installer_source(const InstallerKind& kind, std::string_view mc, std::string_view version,
                                         std::string_view build) {
  // These go into the jar's name and the version's folder, so none may be more than one name.
  TRY(FileName::check(version));
  TRY(FileName::check(build));
  if (is_forge(kind)) {
    TRY(FileName::check(mc));
    return InstallerSource{
        fmt::format("{}-forge-{}", mc, version),
        TRY(loader_service_url(LoaderService::kForgeMaven,
                               fmt::format("/net/minecraftforge/forge/{}/forge-{}-installer.jar", build, build)))};
  }
  return InstallerSource{
      fmt::format("neoforge-{}", version),
      TRY(loader_service_url(
          LoaderService::kNeoForgeMaven,
          fmt::format("/releases/net/neoforged/neoforge/{}/neoforge-{}-installer.jar", version, version)))};
}

std::optional<std::string> readable_sha1(std::string_view text) {
  const auto words = split_words(text);
  if (words.empty() || words[0].size() != 40 || !std::ranges::all_of(words[0], is_hex_digit)) return std::nullopt;
  return to_lower_ascii(words[0]);
}

/// The repository's digest of the jar, kept beside it once fetched, so that every later run checks the jar too.
Result<std::string> installer_digest(std::string_view url, const Path& kept) {
  if (const auto text = read_file(kept)) {
    if (auto digest = readable_sha1(*text)) return std::move(*digest);
  }
  const auto address = fmt::format("{}.sha1", url);
  const auto response = TRY(api_agent().send(HttpRequest{.url = address, .cancellable = true}));
  if (response.status == 404) return fail("the repository has no {}", url.substr(url.rfind('/') + 1));
  if (response.status != 200) return fail("{}: HTTP {}", address, response.status);
  auto digest = readable_sha1(response.body);
  if (!digest) return fail("{} holds no SHA-1", address);
  TRY(replace_file(kept, *digest, {".part", Durability::kCached}));
  return std::move(*digest);
}

Result<Path> installer_path(std::string_view url, const Path& installers) {
  const auto segment = url.substr(url.rfind('/') + 1);
  return installers / TRY(FileName::check(segment.empty() ? "installer.jar" : segment));
}

Result<Installer> fetch_installer(std::string_view url, const Path& installers, const LoaderStatus& status) {
  const auto jar = TRY(installer_path(url, installers));
  auto digest = TRY(installer_digest(url, jar.with_suffix(".sha1")).map_error(in_context("installer: ")));
  if (!file_is_verified(jar, digest, 0)) {
    tell(status, fmt::format("Downloading {}", jar.name()));
    TRY(download_file(url, jar, digest).map_error(in_context("installer: ")));
  }
  return Installer{jar, std::move(digest)};
}

/// Right before each run, since anything may have changed the cached jar since it was downloaded.
Result<void> check_installer(const Installer& installer) {
  const auto digest = TRY(sha1_file_hex(installer.jar).map_error(in_context("installer: ")));
  if (sha1_matches(installer.sha1, digest)) return {};
  std::ignore = remove_file_if_present(installer.jar);
  return fail("installer: checksum mismatch for {}", installer.jar.name());
}

/// Older installers know one switch, newer ones the other.
Result<void> run_installer(const Installer& installer, const Path& java, const Path& installers) {
  std::string failure;
  for (const auto* option : {"--installClient", "--install-client"}) {
    TRY(check_cancelled());
    TRY(check_installer(installer));
    platform::Command command;
    command.program = java_exe_beside(java);
    command.arguments = {"-jar", installer.jar.text(), option, data_dir().text()};
    command.directory = installers;
    const auto run = run_cancellable(std::move(command));
    if (failed_with(run, Cause::kCancelled)) return Failure(run.error());
    if (run && run->exit_code == 0) return {};
    if (!run) {
      failure = run.error().text;
    } else {
      // One that says nothing still failed.
      failure = installer_failure_text(*run);
      if (failure.empty()) failure = fmt::format("exit code {}", run->exit_code);
    }
  }
  return fail("the loader installer failed: {}", failure);
}

/// What a failed or cancelled run left must not count as installed later; what was there before stays.
void remove_what_the_run_created(const Path& version_file, bool file_existed, bool folder_existed) {
  if (!file_existed) std::ignore = remove_file_if_present(version_file);
  if (!folder_existed) std::ignore = platform::remove_directory(version_file.parent());
}

std::optional<std::string> catalogue_version(const InstallerKind& kind, std::string_view mc) {
  return is_forge(kind) ? forge_version_for(mc) : neoforge_version_for(mc);
}

std::optional<InstalledLoader> find_installed_installer_version(const InstallerKind& kind, const Path& versions,
                                                                std::string_view mc) {
  return is_forge(kind) ? find_installed_forge_version(versions, mc)
                        : find_installed_loader_version(versions, kind.marker, mc);
}

/// Forge names the builds of older game versions with a game version again at the end.
Result<std::string> repository_build(const InstallerKind& kind, std::string_view mc, std::string_view version) {
  if (!is_forge(kind)) return std::string(version);
  return forge_build_for(mc, version);
}

/// An older installer names its version as it likes, so the kept jar tells which one it installed.
std::optional<InstalledLoader> installed_by_kept_jar(const Path& jar, const Path& versions) {
  if (!is_file(jar)) return std::nullopt;
  const auto archive = ZipReader::open(jar);
  if (!archive) return std::nullopt;
  const auto profile = read_old_forge_profile(*archive, jar.name());
  if (!profile || !*profile) return std::nullopt;
  auto installed = read_installed_loader(versions, (*profile)->target);
  if (!installed) return std::nullopt;
  return std::move(*installed);
}

/// An older Forge installer is not run: its profile says what to install. Nothing for one of the newer kind.
Result<std::optional<InstalledLoader>> install_without_running(const Installer& installer, std::string_view mc,
                                                               const LoaderStatus& status) {
  TRY(check_installer(installer));
  const auto name = installer.jar.name();
  const auto jar = TRY(ZipReader::open(installer.jar).map_error([&](const Error& error) {
    return Error{fmt::format("installer: {} is no Forge installer: {}", name, error.text)};
  }));
  const auto profile = TRY(read_old_forge_profile(jar, name).map_error(in_context("installer: ")));
  if (!profile) return std::nullopt;
  tell(status, kInstallingStatus);
  return TRY(install_old_forge(jar, *profile, mc));
}

}  // namespace

std::string installer_failure_text(const ProcessOutput& output) {
  auto text = to_valid_utf8(output.stdout_bytes);
  if (!text.empty() && !text.ends_with('\n') && !output.stderr_bytes.empty()) text += '\n';
  text += to_valid_utf8(output.stderr_bytes);
  const auto lines = split_lines(text);
  std::vector<std::string> last;
  for (auto line = lines.rbegin(); line != lines.rend() && last.size() < 4; ++line) last.emplace_back(*line);
  return join(last, " | ");
}

Result<InstalledLoader> install_with_installer(const InstallerKind& kind, std::string_view mc, const Path& java,
                                               const LoaderStatus& status) {
  const auto versions = versions_dir();
  const auto installed_or = [&](Error error) -> Result<InstalledLoader> {
    if (auto installed = find_installed_installer_version(kind, versions, mc)) return std::move(*installed);
    return Failure(std::move(error));
  };
  const auto version = catalogue_version(kind, mc);
  if (!version) return installed_or(Error{fmt::format("no {} for Minecraft {}", kind.name, mc)});
  const auto build = repository_build(kind, mc, *version);
  if (!build) return installed_or(build.error());

  const auto source = TRY(installer_source(kind, mc, *version, *build));
  const auto version_file = TRY(loader_version_file(versions, source.id));
  // One that does not parse is left for the installer to write again.
  if (is_file(version_file)) {
    if (auto installed = read_installed_loader(versions, source.id)) return installed;
  }

  const auto installers = data_dir() / "cache" / "installers";
  TRY(create_directories(installers));
  if (is_forge(kind)) {
    if (auto installed = installed_by_kept_jar(TRY(installer_path(source.url, installers)), versions))
      return std::move(*installed);
  }
  const auto installer = TRY(fetch_installer(source.url, installers, status));
  if (is_forge(kind)) {
    if (auto installed = TRY(install_without_running(installer, mc, status))) return std::move(*installed);
  }
  if (const auto profiles = data_dir() / "launcher_profiles.json"; !path_exists(profiles)) {
    std::ignore = write_file(profiles, R"({"profiles":{}})");
  }

  tell(status, kInstallingStatus);
  const auto file_existed = path_exists(version_file);
  const auto folder_existed = path_exists(version_file.parent());
  if (auto ran = run_installer(installer, java, installers); !ran) {
    remove_what_the_run_created(version_file, file_existed, folder_existed);
    return Failure(std::move(ran.error()));
  }

  if (auto installed = read_installed_loader(versions, source.id)) return installed;
  if (auto installed = find_installed_installer_version(kind, versions, mc)) return std::move(*installed);
  return fail("the loader installer finished but created no version");
}

}  // namespace mirn
