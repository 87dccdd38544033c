#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/path.h"
#include "base/record.h"

// A version file of the game's catalogue, or a loader profile of the same shape. The reading is lenient about what is
// missing and strict about types: a missing key gives the default, a wrong type or a key given twice fails the file.

namespace mirn {

struct Artifact {
  std::string path;  ///< Relative, '/' between folders; may be empty.
  std::string url;
  std::string sha1;
  std::uint64_t size = 0;

  void describe(Fields& fields);
};

struct LibDownloads {
  std::optional<Artifact> artifact;
  std::map<std::string, Artifact> classifiers;

  void describe(Fields& fields);
};

struct RuleOs {
  std::string name;  ///< Empty: any system.
  std::string arch;  ///< Empty: any processor.

  void describe(Fields& fields);
};

struct Rule {
  std::string action;  ///< Only "allow" allows.
  std::optional<RuleOs> os;
  std::map<std::string, bool> features;

  void describe(Fields& fields);
};

struct Library {
  std::string name;  ///< group:artifact:version[:classifier][@extension]
  std::string url;   ///< Base address of a maven repository.
  std::string sha1;
  std::uint64_t size = 0;
  std::optional<LibDownloads> downloads;
  std::vector<Rule> rules;
  std::map<std::string, std::string> natives;  ///< System name to classifier, "${arch}" for the bitness.
  /// Older Forge files: digests of which the jar must match one, one for each way the file was packed.
  std::vector<std::string> checksums;
  /// Older Forge files list the server's libraries too; false marks one that the game does not need.
  std::optional<bool> clientreq;

  void describe(Fields& fields);
};

/// One element of the `game` or `jvm` list.
struct ArgumentEntry {
  std::vector<std::string> values;
  std::vector<Rule> rules;  ///< Empty: always.
};

/// The list form of the arguments; `arguments` in the file.
struct VersionArguments {
  std::vector<ArgumentEntry> game;
  std::vector<ArgumentEntry> jvm;
};

struct AssetIndexRef {
  std::string id;
  std::string url;
  std::string sha1;
  std::uint64_t size = 0;

  void describe(Fields& fields);
};

struct VersionDownloads {
  std::optional<Artifact> client;
  std::optional<Artifact> server;

  void describe(Fields& fields);
};

struct JavaVersion {
  std::string component;
  std::uint64_t major_version = 0;

  void describe(Fields& fields);
};

struct VersionJson {
  std::string id;
  std::string inherits_from;  ///< Empty: no parent.
  std::string type;
  std::string main_class;
  VersionArguments arguments;
  std::string minecraft_arguments;  ///< The older form: all game arguments in one text.
  std::optional<AssetIndexRef> asset_index;
  std::optional<VersionDownloads> downloads;
  std::optional<JavaVersion> java_version;
  std::vector<Library> libraries;
};

/// Fails with "{message} (os error {code})" when the file cannot be read, or with "{path}: {message}" when it is no
/// version file. Any thread.
Result<VersionJson> parse_version_json(const Path& path);

/// The same for a text that is already read; errors have no path in front.
Result<VersionJson> parse_version_json_text(std::string_view text);

/// The value of `game` or `jvm`. Null gives no entries; an element that is neither a text nor an object fails with
/// "bad argument".
Result<std::vector<ArgumentEntry>> read_argument_list(const Json& value);

}  // namespace mirn
