#pragma once

#include <string_view>

#include "config/config.h"

// The extra settings of `Config::extra`. A key that is set keeps its place, a new one goes last, and removing a key
// moves the last entry into its place.

namespace mirn {

/// Null when absent.
const Json& extra_setting(const Config& config, std::string_view key);
void set_extra_setting_value(Config& config, std::string_view key, Json value);
void remove_extra_setting(Config& config, std::string_view key);

}  // namespace mirn
