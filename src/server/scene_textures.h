#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/guarded.h"
#include "base/json.h"
#include "base/path.h"
#include "base/result.h"

// The block, item, entity and particle pictures of the home scene, read from the player's own client jar and handed
// to the page as data URLs. Any thread.

namespace mirn {

struct SceneTexture {
  std::string key;                      ///< The page's name for it; ends in ".png".
  std::vector<std::string> candidates;  ///< Jar entries, newest layout first.
};

/// Every texture the scene draws with, in the order of the reply. One key stands twice (a held item and a mode
/// picture share it); the second replaces the first in place.
const std::vector<SceneTexture>& scene_texture_table();

/// Key to data URL for every row found in `jar`; null when the jar lacks the sand or the player picture the scene
/// cannot do without. Fails when the file cannot be opened or is no zip archive.
Result<Json> read_scene_textures(const Path& jar);

/// The first object that `load_scene_textures` answered; a null answer is not kept, so a game installed later is seen.
using SceneTextureCache = Guarded<std::optional<Json>>;

/// `read_scene_textures` of `find_game_jar`, or null without a jar. The cache lock is not held while the jar is read.
Result<Json> load_scene_textures(SceneTextureCache& cache);
/// The process's own cache.
Result<Json> load_scene_textures();

}  // namespace mirn
