/*
 * Turns a loader name and a Minecraft version into a parsed version file on disk. install_loader
 * picks the branch: Fabric and Quilt choose a version from their meta service's list and pass it
 * to keep_profile, while Forge and NeoForge go on to install_with_installer. Fabric looks through
 * the installed folders before it asks the network; Quilt asks first and looks afterwards. State
 * between calls lives in the versions folder, so a profile that one call keeps is found by the
 * next.
 */
#include "catalogue/loader_install.h"

#include <algorithm>

#include "base/encoding.h"
#include "base/text.h"
#include "catalogue/loader_addresses.h"
#include "catalogue/loader_installer.h"
#include "catalogue/loader_versions.h"
#include "config/client_mod.h"
#include "core/files.h"
#include "core/paths.h"
#include "net/download.h"
#include "net/http.h"

namespace mirn {
namespace {

constexpr std::string_view kFabricPrefix = "fabric-loader-";

const std::string& loader_version_at(const Json& entry) { return as_text(member(member(entry, "loader"), "version")); }

/// The loader version in a folder name "fabric-loader-{loader}-{mc}", when there is room for one.
std::optional<std::string_view> fabric_loader_in(std::string_view name, std::string_view mc) {
  const auto suffix = fmt::format("-{}", mc);
  if (!name.starts_with(kFabricPrefix) || !name.ends_with(suffix)) return std::nullopt;
  // Prefix and suffix may share the dash: for mc 1.21, "fabric-loader-1.21" passes both tests
  // above, but its 18 characters are fewer than 14 + 5. Without this test the length given to
  // substr below would wrap around.
  if (name.size() < kFabricPrefix.size() + suffix.size()) return std::nullopt;
  return name.substr(kFabricPrefix.size(), name.size() - kFabricPrefix.size() - suffix.size());
}

/// The installed Fabric loader with the greatest version number, when its file parses and lists libraries.
std::optional<InstalledLoader> installed_fabric_loader(const Path& versions, std::string_view mc) {
  std::optional<std::string> best_name;
  std::vector<std::uint64_t> best;
  // A folder that cannot be listed counts as empty, so the caller goes on to the meta service.
  for (const auto& entry : platform::list_directory(versions).value_or(std::vector<platform::DirectoryEntry>{})) {
    const auto name = to_valid_utf8(entry.name);
    const auto loader = fabric_loader_in(name, mc);
    if (!loader) continue;
    auto numbers = loader_version_numbers(*loader);
    // Number lists compare piece by piece, so 0.16.10 beats 0.16.9, which a comparison of the text
    // would reverse. On a tie the folder listed first stays.
    if (!best_name || numbers > best) {
      best_name = name;
      best = std::move(numbers);
    }
  }
  if (!best_name) return std::nullopt;
  // Just the winner is read. When it is unusable the result is nothing, even if an older loader is
  // installed too.
  auto installed = read_installed_loader(versions, *best_name);
  if (!installed || installed->json.libraries.empty()) return std::nullopt;
  return std::move(*installed);
}

/// Keeps the meta service's profile of one loader version and gives it parsed. A profile that does not parse is
/// deleted, so that the next call fetches it again.
Result<InstalledLoader> keep_profile(LoaderService service, std::string_view api, std::string_view name,
                                     std::string_view mc, std::string_view loader, const Path& versions) {
  // The id uses the raw names and is checked by loader_version_file before anything is written;
  // the address below needs them percent-encoded instead.
  const auto id = fmt::format("{}-loader-{}-{}", name, loader, mc);
  const auto file = TRY(loader_version_file(versions, id));
  // A file already there is used without any request, so calling again for the same loader and
  // game version works offline.
  if (!is_file(file)) {
    const auto download = [&]() -> Result<void> {
      const auto path =
          fmt::format("{}/versions/loader/{}/{}/profile/json", api, percent_encode(mc), percent_encode(loader));
      TRY(create_directories(file.parent()));
      return download_file(TRY(loader_service_url(service, path)), file, "");
    };
    TRY(download().map_error(in_context(fmt::format("{} profile: ", name))));
  }
  auto installed = read_installed_loader(versions, id);
  // The error is still returned after the file is deleted; this call does not download a second
  // time. A file whose library paths are refused is deleted as well, since read_installed_loader
  // checks both.
  if (!installed) std::ignore = remove_file_if_present(file);
  return installed;
}

/// Offline: the installed Fabric folders for `mc`, greatest path first, the first whose file parses.
std::optional<InstalledLoader> any_installed_fabric_loader(const std::vector<platform::DirectoryEntry>& entries,
                                                           const Path& versions, std::string_view mc) {
  std::vector<std::string> names;
  for (const auto& entry : entries) {
    auto name = to_valid_utf8(entry.name);
    if (name.starts_with(kFabricPrefix) && name.ends_with(fmt::format("-{}", mc))) names.push_back(std::move(name));
  }
  std::ranges::sort(names, std::ranges::greater());
  for (const auto& name : names) {
    // Unlike in installed_fabric_loader, a file that cannot be read does not end the search: the
    // next name gets its turn.
    if (auto installed = read_installed_loader(versions, name)) return std::move(*installed);
  }
  return std::nullopt;
}

// Any usable installed loader settles it, so the catalogue is not asked whether a newer one
// exists.
Result<InstalledLoader> install_fabric(std::string_view mc) {
  const auto versions = versions_dir();
  if (auto installed = installed_fabric_loader(versions, mc)) return std::move(*installed);
  return install_fabric_profile(mc, versions);
}

/// The first loader that is no beta or pre-release, else the first of all.
std::optional<std::string> pick_quilt_loader(const Json::array_t& loaders) {
  if (loaders.empty()) return std::nullopt;
  const auto* picked = &loaders.front();
  for (const auto& entry : loaders) {
    const auto& version = member(member(entry, "loader"), "version");
    if (version.is_string() && !contains(as_text(version), "beta") && !contains(as_text(version), "pre")) {
      picked = &entry;
      break;
    }
  }
  const auto& version = member(member(*picked, "loader"), "version");
  if (!version.is_string()) return std::nullopt;
  return as_text(version);
}

Result<InstalledLoader> install_quilt(std::string_view mc) {
  const auto versions = versions_dir();
  std::optional<std::string> loader;
  if (const auto url = loader_service_url(LoaderService::kQuiltMeta, "/v3/versions/loader/" + percent_encode(mc))) {
    const auto loaders = http_get_json_list(*url);
    // A cancel has to end the installation here. Any other failure leaves `loader` empty and falls
    // through to what is installed.
    if (failed_with(loaders, Cause::kCancelled)) return Failure(loaders.error());
    if (loaders) loader = pick_quilt_loader(*loaders);
  }
  if (!loader) {
    if (auto installed = find_installed_loader_version(versions, "quilt-loader-", mc)) return std::move(*installed);
    return fail("no Quilt loader for {}", mc);
  }
  // Once a version is chosen, a failure to get its profile is final; the installed versions are
  // not searched then.
  return keep_profile(LoaderService::kQuiltMeta, "/v3", "quilt", mc, *loader, versions);
}

}  // namespace

Result<std::string> latest_fabric_loader(std::string_view mc) {
  // Wrapped in a lambda so that one map_error puts the prefix on a failure of the address as well
  // as of the request.
  const auto list = [&]() -> Result<Json::array_t> {
    return http_get_json_list(
        TRY(loader_service_url(LoaderService::kFabricMeta, "/v2/versions/loader/" + percent_encode(mc))));
  };
  const auto loaders = TRY(list().map_error(in_context("fabric versions: ")));
  const auto stable = std::ranges::find_if(
      loaders, [](const Json& entry) { return as_flag(member(member(entry, "loader"), "stable")); });
  if (stable != loaders.end()) return loader_version_at(*stable);
  // Must come before front(), which is undefined on an empty list. The search above copes with
  // one, as it just returns end().
  if (loaders.empty()) return fail("no Fabric loader for {}", mc);
  return loader_version_at(loaders.front());
}

Result<InstalledLoader> install_fabric_profile(std::string_view mc, const Path& versions) {
  auto loader = latest_fabric_loader(mc);
  if (loader) return keep_profile(LoaderService::kFabricMeta, "/v2", "fabric", mc, *loader, versions);

  // Offline: whatever is installed for this version, without the test for libraries.
  const auto entries = platform::list_directory(versions);
  // The catalogue's error is reported rather than the folder's, because it is the reason for
  // looking here at all.
  if (!entries) return Failure(loader.error());
  if (auto installed = any_installed_fabric_loader(*entries, versions, mc)) return std::move(*installed);
  return Failure(loader.error());
}

Result<std::optional<InstalledLoader>> install_loader(std::string_view loader, std::string_view mc, const Path& java,
                                                      const LoaderStatus& status) {
  // The comparisons below rely on the normalized id. TRY passes a failure on unchanged and unwraps
  // the loader, which then goes into the optional; an empty optional is thus a success that means
  // vanilla.
  const auto id = normalize_loader(loader);
  if (id == "vanilla") return std::nullopt;
  if (id == "quilt") return TRY(install_quilt(mc));
  if (id == "forge") return TRY(install_with_installer(kForgeInstaller, mc, java, status));
  if (id == "neoforge") return TRY(install_with_installer(kNeoForgeInstaller, mc, java, status));
  return TRY(install_fabric(mc));
}

}  // namespace mirn
