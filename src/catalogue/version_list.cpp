#include "catalogue/version_list.h"

#include "catalogue/game_services.h"
#include "catalogue/loader_catalogue.h"
#include "net/http.h"

namespace mirn {
namespace {

std::string picture_address(std::string_view url, std::string_view base) {
  if (url.starts_with("http")) return std::string(url);
  if (url.starts_with('/')) return fmt::format("{}{}", base, url);
  return fmt::format("{}/v2/{}", base, url);
}

}  // namespace

Json version_rows(const Manifest& manifest) {
  auto rows = Json::array();
  for (const auto& version : manifest.versions) {
    rows.push_back({{"id", version.id}, {"type", version.type}, {"released", version.release_time}});
  }
  return rows;
}

Json version_art_of(const Json& patch_notes, std::string_view base) {
  auto art = Json::object();
  auto& found = art.get_ref<Json::object_t&>();
  for (const auto& entry : list_at(patch_notes, "entries")) {
    const auto& version = text_at(entry, "version");
    const auto& url = member(member(entry, "image"), "url");
    if (version.empty() || !url.is_string() || as_text(url).empty() || found.find(version) != found.end()) continue;
    found.emplace_back(version,
                       Json{{"image", picture_address(as_text(url), base)}, {"title", text_at(entry, "title")}});
  }
  return art;
}

Result<Json> list_mc_versions() {
  return catalogue_fetch("mc", []() -> Result<Json> {
    const auto manifest = TRY(fetch_version_manifest().map_error(prefixed("version list: ")));
    return version_rows(manifest);
  });
}

Result<Json> version_art() {
  return catalogue_fetch("art", []() -> Result<Json> {
    const auto base = TRY(game_service_url(GameService::kLauncherContent));
    return version_art_of(TRY(http_get_json(base + "/v2/javaPatchNotes.json")), base);
  });
}

}  // namespace mirn
