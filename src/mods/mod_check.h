#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

// Whether the jars of a Fabric profile fit together, as their `fabric.mod.json` files declare it. Changes nothing on
// disk; what a jar declares is cached by its path, time and size. Any thread.

namespace mirn {

class ZipReader;

struct ModDependency {
  std::string mod_id;
  std::vector<std::string> predicates;  ///< Any of them will do.
};

struct ProvidedMod {
  std::string id;
  std::string version;
};

struct ModJarInfo {
  std::string id;
  std::string name;
  std::string version;
  std::vector<ProvidedMod> provided;  ///< Itself, its `provides`, then its nested jars, depth first.
  std::vector<ModDependency> depends;
  std::vector<ModDependency> breaks;
};

struct ModVersion {
  std::vector<std::uint64_t> numbers;
  bool pre_release = false;
};

enum class Match { kNo, kYes, kUndecided };

/// The entries of `depends` or `breaks`: a text or a list of texts each, anything else meaning any version.
std::vector<ModDependency> read_dependency_map(const Json& metadata, std::string_view key);

/// Appends what the archive and the jars nested in it provide, down to depth 3.
void walk_nested_mod_jars(const ZipReader& archive, int depth, std::vector<ProvidedMod>& provided);

/// Dotted numbers with an optional pre-release part and build metadata; nothing for any other text.
std::optional<ModVersion> parse_mod_version(std::string_view text);

/// Whether the installed version satisfies any of the predicates, such as ">=1.20 <1.21", "~1.2" or "1.21.x".
Match version_matches(std::string_view installed, const std::vector<std::string>& predicates);

/// The problems as {file, mod, kind, ...}; fails with "profile not found".
Result<Json> check_profile_mods(std::string_view profile_id);

}  // namespace mirn
