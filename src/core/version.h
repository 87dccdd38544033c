#pragma once

#include <string_view>

namespace mirn {

/// The version that CMakeLists.txt gives, such as "0.3.123".
std::string_view launcher_version();

}  // namespace mirn
