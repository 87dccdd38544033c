#include "catalogue/version_manifest.h"

#include "base/text.h"
#include "catalogue/game_services.h"
#include "core/cancel.h"
#include "core/files.h"
#include "core/paths.h"
#include "net/download.h"
#include "net/http.h"

namespace mirn {

void ManifestVersion::describe(Fields& fields) {
  fields.name("struct ManifestVersion");
  fields.add("id", id);
  fields.add("url", url);
  fields.add("sha1", sha1);
  fields.add("type", type);
  fields.add("releaseTime", release_time);
}

void Manifest::describe(Fields& fields) {
  fields.name("struct Manifest");
  fields.add("versions", versions);
}

Result<Manifest> fetch_version_manifest() {
  TRY(check_cancelled());
  const auto url = TRY(game_service_url(GameService::kVersionManifest, "/mc/game/version_manifest_v2.json"));
  const auto response = TRY(api_agent().send({.url = url, .cancellable = true}));
  if (response.status != 200) {
    return Failure(Error{fmt::format("{}: HTTP {}", url, response.status), Cause::kHttpStatus, response.status});
  }
  if (!is_valid_utf8(response.body)) return fail("stream did not contain valid UTF-8");
  TRY(check_cancelled());
  return from_json_text<Manifest>(response.body);
}

Result<Path> version_file_path(std::string_view id) {
  const auto folder = TRY(versions_dir().child(id));
  return folder.child(fmt::format("{}.json", id));
}

Result<VersionJson> load_version_json(std::string_view id) {
  const auto path = TRY(version_file_path(id));
  const auto manifest = fetch_version_manifest();
  if (!manifest) {
    // Offline, an installed version still plays.
    if (is_file(path)) return parse_version_json(path);
    return Failure(prefixed("version list: ")(manifest.error()));
  }
  const auto entry = std::ranges::find(manifest->versions, id, &ManifestVersion::id);
  if (entry == manifest->versions.end()) return fail("Minecraft {} not found", id);
  if (!file_is_verified(path, entry->sha1, 0)) TRY(download_file(entry->url, path, entry->sha1));
  return parse_version_json(path);
}

}  // namespace mirn
