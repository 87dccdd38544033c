/*
 * Finds the installed Store packages of Minecraft, starts the app, lists its published versions
 * and looks for its processes. Installed versions are cut from the names of registry subkeys, so
 * no package is opened. The published list comes over the network from an address in the
 * deployment and is reshaped by bedrock_versions_of, which itself needs no network.
 */
#include "launch/bedrock.h"

#include <algorithm>

#include "base/text.h"
#include "core/deployment.h"
#include "net/http.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace mirn {
namespace {

constexpr std::string_view kPackageRepository =
    R"(Software\Classes\Local Settings\Software\Microsoft\Windows\CurrentVersion\AppModel\Repository\Packages)";

const char* kind_name(const Json& kind) {
  // Only the integers count; a text "1" is no kind the database writes.
  if (kind.is_number_integer() && kind.get<std::int64_t>() == 1) return "beta";
  if (kind.is_number_integer() && kind.get<std::int64_t>() == 2) return "preview";
  // Any other value, a number 0 or a text alike, counts as a release.
  return "release";
}

}  // namespace

std::string bedrock_package_version(std::span<const std::string> names, std::string_view family) {
  // The underscore keeps a longer family name that merely begins alike from matching.
  const auto prefix = fmt::format("{}_", family);
  std::string best;
  for (const auto& name : names) {
    if (!name.starts_with(prefix)) continue;
    const auto rest = std::string_view(name).substr(prefix.size());
    const auto candidate = std::string(rest.substr(0, rest.find('_')));
    if (best.empty() || compare_versions(candidate, best)) best = candidate;
  }
  return best;
}

Json bedrock_info() {
  const auto names = platform::list_user_registry_subkeys(kPackageRepository);
  const auto version = bedrock_package_version(names, kBedrockFamily);
  const auto preview = bedrock_package_version(names, kBedrockPreviewFamily);
  return Json{{"installed", !version.empty()},
              {"version", version},
              {"previewInstalled", !preview.empty()},
              {"previewVersion", preview}};
}

Result<void> start_bedrock(bool preview) {
  return platform::start_explorer(preview ? "minecraft-preview:" : "minecraft:");
}

Result<Json> bedrock_versions_of(const Json& parsed) {
  const bool shaped =
      parsed.is_array() && std::ranges::all_of(parsed, [](const Json& element) { return element.is_array(); });
  if (!shaped) return fail("the Bedrock version list is not an array of arrays");
  Json versions = Json::array();
  // Read backwards, because the result lists the newest first and the document ends with it.
  for (auto element = parsed.rbegin(); element != parsed.rend(); ++element) {
    // The kind is the third field, so a shorter element has none and is left out.
    if (element->size() < 3) continue;
    const auto& name = (*element)[0];
    versions.push_back(
        {{"version", name.is_string() ? name.get<std::string>() : std::string()}, {"type", kind_name((*element)[2])}});
  }
  if (versions.empty()) return Json();
  return versions;
}

Result<Json> bedrock_versions() {
  const auto& address = deployment_text("bedrockVersionsUrl");
  if (address.empty()) return fail("The Bedrock version list is not set up for this launcher");
  return bedrock_versions_of(TRY(http_get_json(address)));
}

std::set<platform::ProcessId> find_bedrock_process() {
  std::set<platform::ProcessId> found;
  for (const auto& process : platform::list_processes()) {
    if (equals_ignore_case(process.executable_name, "Minecraft.Windows.exe")) found.insert(process.id);
  }
  return found;
}

std::optional<std::int64_t> bedrock_process_start() {
  std::optional<std::int64_t> earliest;
  for (const auto id : find_bedrock_process()) {
    // A process whose start time cannot be read is passed over; when none can be read, the result
    // is empty.
    const auto started = platform::process_start_unix_ms(id);
    if (started && (!earliest || *started < *earliest)) earliest = *started;
  }
  return earliest;
}

}  // namespace mirn
