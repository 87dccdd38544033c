#pragma once

#include <string_view>

#include "base/path.h"

// Single settings copied out of config.json for readers that never see it: the brand for the launcher's other
// processes, and the shop notification switch for the client mod inside each instance. Written only, never read.
// Both replace their file through a temporary sibling, so overlapping writers take turns. Any thread.

namespace mirn {

/// brand.json in the data folder: "tesmoor" when the brand is exactly that, else "quarlix". Failures are dropped, as
/// the launcher runs on without it. Callers hold the settings lock, so that the file follows the setting.
void write_brand_file(std::string_view brand);

/// quarlix/launcher-shop-settings.json in the instance folder, which it creates. Gives the system's error.
Result<void> write_shop_settings(const Path& instance_folder, bool coin_advancements);

}  // namespace mirn
