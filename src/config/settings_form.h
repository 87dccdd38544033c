#pragma once

#include "base/json.h"

namespace mirn {

/// Takes the keys of the page's settings form that pass their rules and ignores the rest without a word, saves
/// config.json (also when nothing changed), and, when the form names the shop notification, rewrites every
/// profile's shop-settings file with it. Gives the save's error, then the first failed shop file's. The caller does
/// not hold the settings lock.
Result<void> apply_settings(const Json& settings);

}  // namespace mirn
