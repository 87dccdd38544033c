#include "api/request.h"
#include "server/scene_textures.h"

namespace mirn {
namespace {

Reply scene_textures() { return load_scene_textures(); }

}  // namespace

RequestTable scene_requests() {
  return {
      {"sceneTextures", scene_textures},
  };
}

}  // namespace mirn
