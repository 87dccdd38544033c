#pragma once

#include <string>
#include <vector>

#include "catalogue/libraries.h"
#include "platform/machine.h"

namespace mirn {

/// Every library file in the order given, native archives too, then the game jar, joined with `target`'s
/// separator. Duplicates stay: the order alone decides which copy Java loads. Pure.
std::string class_path_text(const std::vector<LibraryFile>& files, const Path& game_jar,
                            const platform::GameTarget& target);

}  // namespace mirn
