#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

// Which mod loaders exist for a Minecraft version, from the four public catalogues. Any thread may call these; they
// block on the network, and none runs on the UI thread.

namespace mirn {

/// Gives the document stored under `key` while it is younger than 600 s, else runs `fetch` and stores what it gives.
/// A failed fetch stores nothing and is the result; a stale entry is never served. The lock is not held during
/// `fetch`, so simultaneous refreshes each fetch and the last one wins.
Result<Json> catalogue_fetch(std::string_view key, const std::function<Result<Json>()>& fetch);

/// Whether the Fabric (or Quilt) game-version list has `mc`, exactly. False when the list cannot be had.
bool fetch_fabric_game_versions(std::string_view mc);
bool fetch_quilt_game_versions(std::string_view mc);

/// The Forge build promoted for `mc`: the recommended one, else the latest.
std::optional<std::string> forge_version_for(std::string_view mc);
/// The name under which the Forge repository keeps `version` of `mc`: "1.8.9-11.15.1.2318-1.8.9" for 11.15.1.2318,
/// since builds up to 1.10 repeat a game version at the end. From the repository's list of builds; fails with
/// "Forge builds: {error}" when it cannot be had, or when the list lacks the build.
Result<std::string> forge_build_for(std::string_view mc, std::string_view version);
/// The newest NeoForge build for `mc` that is no beta or alpha, else the newest of any kind.
std::optional<std::string> neoforge_version_for(std::string_view mc);

/// The part of the documents that the lookups read, for callers that hold a document already.
bool lists_game_version(const Json& versions, std::string_view mc);
std::optional<std::string> promoted_forge_version(const Json& promotions, std::string_view mc);
std::optional<std::string> forge_build_name(const Json& builds, std::string_view mc, std::string_view version);
std::optional<std::string> newest_neoforge_version(const Json& versions, std::string_view mc);

/// What NeoForge's builds for `mc` start with: "21.4." for 1.21.4, "21.0." for 1.21, "26.1.0." for 26.1.
std::string neoforge_prefix(std::string_view mc);

/// One row of the `packLoaders` answer: {id, name, available, version, quarlix}.
Json loader_entry_json(std::string_view mc, std::string_view id, std::string_view name, bool available,
                       const std::optional<std::string>& version);

/// Five rows, vanilla, fabric, quilt, forge and neoforge, from four lookups run at once. Fails only when one of their
/// threads cannot be started.
Result<Json> list_pack_loaders(std::string_view mc);

/// The loader names that a Modrinth search accepts for a profile's loader.
std::vector<std::string> modrinth_loaders_for(std::string_view loader);

}  // namespace mirn
