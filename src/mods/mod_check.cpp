/*
 * Reports what keeps the mods of a Fabric profile from working together: doubled ids, missing
 * dependencies, unsuitable versions and declared conflicts. The jars in the mods folder are read
 * through a cache shared by the whole process, each giving its own ids, those of the jars packed
 * inside it and its version rules. check_profile_mods gathers the ids into one table of installed
 * versions and then holds each jar's rules against it. Versions are compared number by number, and
 * text that cannot be parsed gives an undecided match instead of a guess.
 */
#include "mods/mod_check.h"

#include <algorithm>
#include <unordered_map>

#include "base/guarded.h"
#include "base/lists.h"
#include "base/text.h"
#include "config/client_mod.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/zip.h"

namespace mirn {
namespace {

// Limits in bytes for read_entry: 1 << 20 is 1 MiB for a metadata file, and 64 << 20 is 64 MiB for
// a nested jar, which is held in memory as a whole.
constexpr std::size_t kMetadataLimit = 1 << 20;
constexpr std::size_t kNestedJarLimit = 64 << 20;
// Counted from the jar in the mods folder, whose direct children are at depth 1. The ids of a jar
// at depth 3 are still recorded, but the jars inside it are not opened.
constexpr int kDeepestNesting = 3;

// Keyed by path, change time and size, so a changed jar gets a new entry. Old entries stay for as
// long as the process runs.
Guarded<std::unordered_map<std::string, std::optional<ModJarInfo>>>& jar_cache() {
  static Guarded<std::unordered_map<std::string, std::optional<ModJarInfo>>> cache;
  return cache;
}

// Gives nothing when fabric.mod.json is missing, unreadable or not JSON, and such a jar then drops
// out of the check without an error.
std::optional<Json> read_metadata(const ZipReader& archive) {
  const auto index = archive.find("fabric.mod.json");
  if (!index) return std::nullopt;
  const auto bytes = archive.read_entry(*index, kMetadataLimit);
  if (!bytes) return std::nullopt;
  auto value = parse_json(*bytes);
  if (!value) return std::nullopt;
  return std::move(*value);
}

// The names under provides get the mod's own version. A mod a of version 1.2 that provides b adds
// both a 1.2 and b 1.2.
void add_provided(const Json& metadata, std::vector<ProvidedMod>& provided) {
  const auto& id = as_text(member(metadata, "id"));
  const auto& version = as_text(member(metadata, "version"));
  if (!id.empty()) provided.push_back({id, version});
  for (const auto& other : list_at(metadata, "provides")) {
    if (other.is_string()) provided.push_back({other.get<std::string>(), version});
  }
}

/// Calls `walk` with each nested jar that can be read and opened.
template <class Walk>
void for_each_nested_jar(const ZipReader& archive, const Json& metadata, Walk walk) {
  for (const auto& jar : list_at(metadata, "jars")) {
    const auto& file = member(jar, "file");
    if (!file.is_string()) continue;
    const auto index = archive.find(file.get<std::string>());
    if (!index) continue;
    auto bytes = archive.read_entry(*index, kNestedJarLimit);
    if (!bytes) continue;
    const auto nested = ZipReader::open_bytes(std::move(*bytes));
    if (nested) walk(*nested);
  }
}

// Name, dependencies and conflicts come from the outer jar alone. Nested jars add only the ids
// they provide.
std::optional<ModJarInfo> read_mod_jar(const Path& path) {
  const auto archive = ZipReader::open(path);
  if (!archive) return std::nullopt;
  const auto metadata = read_metadata(*archive);
  if (!metadata) return std::nullopt;
  ModJarInfo info;
  info.id = as_text(member(*metadata, "id"));
  info.name = as_text(member(*metadata, "name"));
  info.version = as_text(member(*metadata, "version"));
  add_provided(*metadata, info.provided);
  for_each_nested_jar(*archive, *metadata,
                      [&](const ZipReader& nested) { walk_nested_mod_jars(nested, 1, info.provided); });
  info.depends = read_dependency_map(*metadata, "depends");
  info.breaks = read_dependency_map(*metadata, "breaks");
  return info;
}

std::optional<ModJarInfo> cached_mod_jar(const platform::DirectoryEntry& entry) {
  const auto key = fmt::format("{}|{}|{}", entry.path.text(), std::max<std::int64_t>(0, entry.modified_ns), entry.size);
  {
    // The lock covers the lookup and later the store, but not the slow reading between them, so
    // two threads may read the same jar at once. The stored value can be nullopt: a jar that could
    // not be read is not opened again until its time or size changes.
    auto cache = jar_cache().lock();
    if (const auto found = cache->find(key); found != cache->end()) return found->second;
  }
  auto info = read_mod_jar(entry.path);
  (*jar_cache().lock())[key] = info;
  return info;
}

/// Negative when `a` is lower, 0 when equal, positive when higher.
int compare(const ModVersion& a, const ModVersion& b) {
  // Missing pieces count as 0, so 1.2 equals 1.2.0, and 1.10 is above 1.9 because pieces are
  // numbers. With equal numbers a pre-release is below the release, and two pre-releases are
  // equal, since their labels are not kept.
  const auto length = std::max(a.numbers.size(), b.numbers.size());
  for (std::size_t i = 0; i < length; ++i) {
    const auto x = i < a.numbers.size() ? a.numbers[i] : 0;
    const auto y = i < b.numbers.size() ? b.numbers[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.pre_release != b.pre_release) return a.pre_release ? -1 : 1;
  return 0;
}

std::optional<std::uint64_t> parse_number_piece(std::string_view piece) {
  if (piece.empty() || !std::ranges::all_of(piece, is_ascii_digit)) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : piece) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before computing value * 10 + digit. 18446744073709551615 still fits;
    // with 6 as the last digit the bound is 1844674407370955160, one below value, and the piece is
    // refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

Match token_matches(const ModVersion& installed, std::string_view token) {
  if (token == "*") return Match::kYes;
  std::string_view op;
  // The two-character operators have to come first. Otherwise <=1.2 would be read as < followed by
  // =1.2, which is no version, and the match would be undecided.
  for (const std::string_view candidate : {"<=", ">=", "<", "=", ">", "^", "~"}) {
    if (token.starts_with(candidate)) {
      op = candidate;
      break;
    }
  }
  const auto wanted_text = trim(token.substr(op.size()));
  if (wanted_text.empty()) return Match::kUndecided;

  const auto pieces = split(wanted_text, '.');
  const auto wildcard = std::ranges::find_if(pieces, [](std::string_view p) { return is_one_of(p, {"x", "X", "*"}); });
  if (wildcard != pieces.end()) {
    // Only the pieces before the wildcard count. 1.2.x becomes the prefix 1, 2, which 1.2 and
    // 1.2.7 meet and 1.3 does not.
    std::vector<std::uint64_t> prefix;
    for (auto piece = pieces.begin(); piece != wildcard; ++piece) {
      const auto number = parse_number_piece(*piece);
      if (!number) return Match::kUndecided;
      prefix.push_back(*number);
    }
    // The size test comes first because std::equal reads as many installed numbers as the prefix
    // has.
    const bool holds = installed.numbers.size() >= prefix.size() &&
                       std::equal(prefix.begin(), prefix.end(), installed.numbers.begin());
    return holds ? Match::kYes : Match::kNo;
  }

  const auto wanted = parse_mod_version(wanted_text);
  if (!wanted) return Match::kUndecided;
  const auto order = compare(installed, *wanted);
  bool holds = false;
  if (op.empty() || op == "=") {
    holds = order == 0;
  } else if (op == "<") {
    holds = order < 0;
  } else if (op == "<=") {
    holds = order <= 0;
  } else if (op == ">") {
    holds = order > 0;
  } else if (op == ">=") {
    holds = order >= 0;
  } else if (op == "^") {
    // ^1.2.3 accepts 1.9.0 but not 2.0.0.
    holds = order >= 0 && installed.numbers[0] == wanted->numbers[0];
  } else {  // "~"
    // ~1.2.3 accepts 1.2.9 but not 1.3.0, while ~1 has no second number to hold to and accepts
    // 1.9. The size test on installed.numbers guards the access to its second number.
    const auto& numbers = wanted->numbers;
    const bool same_start = numbers.size() >= 2 ? installed.numbers.size() >= 2 && installed.numbers[0] == numbers[0] &&
                                                      installed.numbers[1] == numbers[1]
                                                : installed.numbers[0] == numbers[0];
    holds = order >= 0 && same_start;
  }
  return holds ? Match::kYes : Match::kNo;
}

struct Entry {
  std::string file;
  ModJarInfo info;

  const std::string& display_name() const { return info.name.empty() ? info.id : info.name; }
};

std::string joined_predicates(const std::vector<std::string>& predicates) { return join(predicates, " or "); }

std::string version_message(const std::string& dep, const std::string& need, const std::string& have) {
  if (dep == "minecraft") return fmt::format("needs Minecraft {} (this profile is {})", need, have);
  if (dep == "fabricloader") return fmt::format("needs Fabric Loader {} (installed: {})", need, have);
  return fmt::format("needs {} {} (installed: {})", dep, need, have);
}

std::vector<Entry> profile_jars(const Profile& profile) {
  std::vector<Entry> entries;
  const auto listed = platform::list_directory(instance_dir(profile.id) / "mods");
  if (!listed) return entries;
  for (const auto& item : *listed) {
    if (!item.is_file() || !to_lower_ascii(item.name).ends_with(".jar")) continue;
    if (auto info = cached_mod_jar(item)) entries.push_back({item.name, std::move(*info)});
  }
  // The order decides which copy counts as the first in a duplicate report and whose version is
  // recorded for an id, so it must not depend on how the folder is listed.
  std::ranges::stable_sort(entries, {}, &Entry::file);
  return entries;
}

}  // namespace

// A text is one predicate and an array holds alternatives. Any other value, such as a number,
// becomes *, which every version meets.
std::vector<ModDependency> read_dependency_map(const Json& metadata, std::string_view key) {
  std::vector<ModDependency> dependencies;
  const auto& map = member(metadata, key);
  if (!map.is_object()) return dependencies;
  for (const auto& [id, value] : map.items()) {
    ModDependency dependency{id, {}};
    if (value.is_string()) {
      dependency.predicates.push_back(value.get<std::string>());
    } else if (value.is_array()) {
      for (const auto& item : value) {
        if (item.is_string()) dependency.predicates.push_back(item.get<std::string>());
      }
    } else {
      dependency.predicates.emplace_back("*");
    }
    dependencies.push_back(std::move(dependency));
  }
  return dependencies;
}

// Adds ids on the way down, so a jar's own ids stand before those of the jars inside it. A jar
// without readable metadata ends its branch, because its nested jars are listed there.
void walk_nested_mod_jars(const ZipReader& archive, int depth, std::vector<ProvidedMod>& provided) {
  const auto metadata = read_metadata(archive);
  if (!metadata) return;
  if (metadata->is_object()) add_provided(*metadata, provided);
  if (depth == kDeepestNesting) return;
  for_each_nested_jar(archive, *metadata,
                      [&](const ZipReader& nested) { walk_nested_mod_jars(nested, depth + 1, provided); });
}

// 1.4.2-beta.3+7 gives the numbers 1, 4, 2 and the pre-release mark. The part from the plus on is
// cut first, so the dash in 1.0+build-7 does not make a pre-release. A piece that is not all
// digits, as in v1.2, makes the whole version unreadable.
std::optional<ModVersion> parse_mod_version(std::string_view text) {
  const auto plus = text.find('+');
  auto rest = trim(text.substr(0, plus));
  ModVersion version;
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    rest = rest.substr(0, dash);
    version.pre_release = true;
  }
  for (const auto piece : split(rest, '.')) {
    const auto number = parse_number_piece(piece);
    if (!number) return std::nullopt;
    version.numbers.push_back(*number);
  }
  return version;
}

// The predicates are alternatives, while the words within one must all hold. With >=1.2 <2.0 and
// 0.9 as predicates, 1.5 meets the first and gives kYes, and 2.1 fails both and gives kNo. Within
// a predicate a failed word outweighs an undecided one.
Match version_matches(std::string_view installed_text, const std::vector<std::string>& predicates) {
  // Settled before the installed version is parsed, so a mod whose version is unreadable still
  // meets *.
  if (std::ranges::any_of(predicates, [](const std::string& p) { return trim(p).empty() || trim(p) == "*"; }))
    return Match::kYes;
  const auto installed = parse_mod_version(installed_text);
  if (!installed) return Match::kUndecided;
  bool undecided = false;
  for (const auto& predicate : predicates) {
    auto state = Match::kYes;
    for (const auto token : split_words(predicate)) {
      const auto match = token_matches(*installed, token);
      if (match == Match::kNo) {
        state = Match::kNo;
        break;
      }
      if (match == Match::kUndecided) state = Match::kUndecided;
    }
    if (state == Match::kYes) return Match::kYes;
    if (state == Match::kUndecided) undecided = true;
  }
  return undecided ? Match::kUndecided : Match::kNo;
}

Result<Json> check_profile_mods(std::string_view profile_id) {
  // profile points into this snapshot, which therefore has to live until the function ends.
  const auto settings = settings_snapshot();
  const auto* profile = find_profile(settings, profile_id);
  if (!profile) return fail("profile not found");
  Json problems = Json::array();
  if (normalize_loader(profile->loader) != "fabric") return problems;
  const auto entries = profile_jars(*profile);

  std::unordered_map<std::string, std::string> installed;
  // emplace keeps the first value for an id, so the profile's own game and loader versions win
  // over what a jar provides, and among the jars the first by file name counts.
  installed.emplace("minecraft", profile->mc_version);
  if (!profile->loader_version.empty()) installed.emplace("fabricloader", profile->loader_version);
  for (const auto& entry : entries) {
    for (const auto& provided : entry.info.provided) installed.emplace(provided.id, provided.version);
  }

  std::unordered_map<std::string, std::string> first_with_id;
  for (const auto& entry : entries) {
    if (entry.info.id.empty()) continue;
    // Each further copy is reported against the first, so three files with one id give two
    // problems. Only the outer jar's id counts here, not the provided ones.
    const auto [first, fresh] = first_with_id.emplace(entry.info.id, entry.file);
    if (fresh) continue;
    problems.push_back({{"file", entry.file},
                        {"mod", entry.display_name()},
                        {"kind", "duplicate"},
                        {"other", first->second},
                        {"text", fmt::format("{} is installed twice (also as {}) - Fabric will not start",
                                             entry.display_name(), first->second)}});
  }

  for (const auto& entry : entries) {
    const auto& name = entry.display_name();
    for (const auto& dependency : entry.info.depends) {
      const auto& dep = dependency.mod_id;
      if (dep == "java") continue;
      const auto have = installed.find(dep);
      if (have == installed.end()) {
        // fabricloader is not entered above when the profile has no loader version, so its absence
        // from the table must not be reported as a missing mod.
        if (is_one_of(dep, {"mixinextras", "fabricloader", "quilt_loader", "fabric-loader"})) continue;
        problems.push_back({{"file", entry.file},
                            {"mod", name},
                            {"kind", "missing"},
                            {"dep", dep},
                            {"text", fmt::format("{} needs the mod \"{}\", which is not installed", name, dep)}});
        continue;
      }
      // Only a clear kNo is reported; a dependency whose version cannot be judged is let through.
      if (version_matches(have->second, dependency.predicates) != Match::kNo) continue;
      const auto need = joined_predicates(dependency.predicates);
      problems.push_back({{"file", entry.file},
                          {"mod", name},
                          {"kind", "version"},
                          {"dep", dep},
                          {"need", need},
                          {"have", have->second},
                          {"text", fmt::format("{} {}", name, version_message(dep, need, have->second))}});
    }
    for (const auto& broken : entry.info.breaks) {
      const auto& dep = broken.mod_id;
      const auto have = installed.find(dep);
      // A jar stands in the table under its own id, so a conflict that names the jar itself has to
      // be passed over.
      if (dep == entry.info.id || have == installed.end()) continue;
      if (version_matches(have->second, broken.predicates) == Match::kNo) continue;
      problems.push_back({{"file", entry.file},
                          {"mod", name},
                          {"kind", "breaks"},
                          {"dep", dep},
                          {"have", have->second},
                          {"text", fmt::format("{} does not work together with {} {}", name, dep, have->second)}});
    }
  }
  return problems;
}

}  // namespace mirn
