#include "config/config.h"

#include <algorithm>

namespace mirn {

Profile* find_profile(Config& config, std::string_view id) {
  const auto found = std::ranges::find(config.profiles, id, &Profile::id);
  return found == config.profiles.end() ? nullptr : &*found;
}

const Profile* find_profile(const Config& config, std::string_view id) {
  return find_profile(const_cast<Config&>(config), id);
}

}  // namespace mirn
