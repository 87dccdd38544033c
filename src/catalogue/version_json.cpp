#include "catalogue/version_json.h"

#include "core/files.h"

namespace mirn {
namespace {

// Every file that a version names comes with the same three keys.
void add_download(Fields& fields, std::string& url, std::string& sha1, std::uint64_t& size) {
  fields.add("url", url);
  fields.add("sha1", sha1);
  fields.add("size", size);
}

}  // namespace

void Artifact::describe(Fields& fields) {
  fields.name("struct Artifact");
  fields.add("path", path);
  add_download(fields, url, sha1, size);
}

void LibDownloads::describe(Fields& fields) {
  fields.name("struct LibDownloads");
  fields.add("artifact", artifact);
  fields.add("classifiers", classifiers);
}

void RuleOs::describe(Fields& fields) {
  fields.name("struct RuleOs");
  fields.add("name", name);
  fields.add("arch", arch);
}

void Rule::describe(Fields& fields) {
  fields.name("struct Rule");
  fields.add("action", action);
  fields.add("os", os);
  fields.add("features", features);
}

void Library::describe(Fields& fields) {
  fields.name("struct Library");
  fields.add("name", name);
  add_download(fields, url, sha1, size);
  fields.add("downloads", downloads);
  fields.add("rules", rules, kNullIsDefault);
  fields.add("natives", natives);
  fields.add("checksums", checksums, kNullIsDefault);
  fields.add("clientreq", clientreq);
}

void AssetIndexRef::describe(Fields& fields) {
  fields.name("struct AssetIndexRef");
  fields.add("id", id);
  add_download(fields, url, sha1, size);
}

void VersionDownloads::describe(Fields& fields) {
  fields.name("struct VersionDownloads");
  fields.add("client", client);
  fields.add("server", server);
}

void JavaVersion::describe(Fields& fields) {
  fields.name("struct JavaVersion");
  fields.add("component", component);
  fields.add("majorVersion", major_version);
}

namespace {

// The argument lists pass through a plain value first: their elements take several shapes, and a key repeated
// inside one of them is not an error.
struct ArgumentLists {
  Json game;
  Json jvm;

  void describe(Fields& fields) {
    fields.name("struct Arguments");
    fields.add("game", game);
    fields.add("jvm", jvm);
  }
};

struct VersionReader {
  VersionJson& version;
  ArgumentLists arguments;

  void describe(Fields& fields) {
    fields.name("struct VersionJson");
    fields.add("id", version.id);
    fields.add("inheritsFrom", version.inherits_from);
    fields.add("type", version.type);
    fields.add("mainClass", version.main_class);
    fields.add("arguments", arguments);
    fields.add("minecraftArguments", version.minecraft_arguments);
    fields.add("assetIndex", version.asset_index);
    fields.add("downloads", version.downloads);
    fields.add("javaVersion", version.java_version);
    fields.add("libraries", version.libraries, kNullIsDefault);
  }
};

Result<ArgumentEntry> read_argument(const Json& element) {
  if (element.is_string()) return ArgumentEntry{{as_text(element)}, {}};
  if (!element.is_object()) return fail("bad argument");
  ArgumentEntry entry;
  const auto& value = member(element, "value");
  if (value.is_string()) {
    entry.values.push_back(as_text(value));
  } else {
    for (const auto& item : as_list(value)) {
      if (item.is_string()) entry.values.push_back(as_text(item));
    }
  }
  const auto& object = element.get_ref<const Json::object_t&>();
  if (object.find("rules") != object.end()) {
    const auto& rules = member(element, "rules");
    if (!rules.is_array()) return detail::invalid_type(rules, "a list of struct Rule");
    entry.rules = TRY(from_value<std::vector<Rule>>(rules));
  }
  return entry;
}

}  // namespace

Result<std::vector<ArgumentEntry>> read_argument_list(const Json& value) {
  std::vector<ArgumentEntry> entries;
  if (value.is_null()) return entries;
  if (!value.is_array()) return detail::invalid_type(value, "a list of arguments");
  for (const auto& element : as_list(value)) entries.push_back(TRY(read_argument(element)));
  return entries;
}

Result<VersionJson> parse_version_json_text(std::string_view text) {
  // The JSON library would pass over the mark without a word.
  if (text.starts_with("\xEF\xBB\xBF")) return fail("a byte-order mark before the JSON at line 1 column 0");
  const auto value = TRY(parse_json(text, DuplicateKeys::kKeep));
  // A record may stand as an array of its fields elsewhere, but a version file is always an object.
  if (!value.is_object()) return detail::invalid_type(value, "struct VersionJson");
  VersionJson version;
  VersionReader reader{version, {}};
  TRY(read_into(value, reader));
  version.arguments.game = TRY(read_argument_list(reader.arguments.game).map_error(prefixed("arguments: game: ")));
  version.arguments.jvm = TRY(read_argument_list(reader.arguments.jvm).map_error(prefixed("arguments: jvm: ")));
  return version;
}

Result<VersionJson> parse_version_json(const Path& path) {
  const auto text = TRY(read_file(path));
  return parse_version_json_text(text).map_error(prefixed(path.text() + ": "));
}

}  // namespace mirn
