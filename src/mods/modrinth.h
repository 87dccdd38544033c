#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/encoding.h"
#include "base/record.h"
#include "mods/search_filter.h"

// Modrinth's version records, the lookup of the version that fits a profile, and its search. Any thread; each call
// blocks for its request and honours the thread's cancel token.

namespace mirn {

struct MrFile {
  std::string url;
  std::string filename;
  bool primary = false;
  std::map<std::string, std::string> hashes;  ///< Algorithm to lower-case hex, such as "sha1" and "sha512".

  void describe(Fields& fields) {
    fields.name("struct MrFile");
    fields.add("url", url);
    fields.add("filename", filename);
    fields.add("primary", primary);
    fields.add("hashes", hashes);
  }
};

struct MrVersion {
  std::string id;
  std::string project_id;
  std::string version_number;
  std::string version_type;
  std::string date_published;
  std::vector<std::string> game_versions;
  std::vector<std::string> loaders;
  std::vector<MrFile> files;

  void describe(Fields& fields) {
    fields.name("struct MrVersion");
    fields.add("id", id);
    fields.add("project_id", project_id);
    fields.add("version_number", version_number);
    fields.add("version_type", version_type);
    fields.add("date_published", date_published);
    fields.add("game_versions", game_versions);
    fields.add("loaders", loaders);
    fields.add("files", files);
  }
};

/// The deployment's API base, such as "https://api.modrinth.com/v2".
std::string modrinth_api_base();

/// The first file marked primary, else the first file; none for a version without files.
const MrFile* primary_file(const MrVersion& version);

/// The newest release (else beta, else alpha) with a file, of the game version (1.21.11 when empty) and, for mods,
/// the loaders of the kind text ("mod", "mod@quilt", "shader", ...). Kept for 20 minutes. A slug that the service
/// does not know is searched for once, with the same game version and loader.
Result<MrVersion> resolve_mod_version(std::string_view slug, std::string_view kind_text, std::string_view mc_version);

/// The same, asking the service even when the cache holds an answer, which it then replaces.
Result<MrVersion> refresh_mod_version(std::string_view slug, std::string_view kind_text, std::string_view mc_version);

/// One version by its id, uncached and unchecked.
Result<MrVersion> fetch_mr_version(std::string_view version_id);

/// GETs a JSON array of versions; a status but 200 fails with "{url}: HTTP {status}".
Result<std::vector<MrVersion>> http_get_mr_versions(const std::string& url);

/// Trimmed, lower-cased values that are facet words, each behind `prefix`.
std::vector<std::string> facet_group(std::string_view prefix, const std::vector<std::string>& values);

/// The facets of a search as compact JSON, after the filter's ranges and words are corrected.
std::string search_facets(const SearchFilter& filter);
/// The search address for the filter.
std::string search_url(const SearchFilter& filter);
/// The service's answer as it came.
Result<Json> search_modrinth(const SearchFilter& filter);

/// The versions of a project that fit the profile, each with its "safety".
Result<Json> list_project_versions(std::string_view profile_id, std::string_view slug);

/// The kind text of a profile's mods: "mod" for Fabric, "mod@{loader}" otherwise.
std::string mod_kind_text(std::string_view loader);

}  // namespace mirn
