#include "platform/overlay_window.h"

// The overlay draws over Minecraft for Windows, which Linux does not run.

namespace mirn::platform {

Result<std::unique_ptr<OverlayWindow>> create_overlay_window() {
  return fail("the in-game overlay runs on Windows only");
}

void close_overlay_window() {}

}  // namespace mirn::platform
