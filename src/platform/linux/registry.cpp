#include "platform/registry.h"

namespace mirn::platform {

std::optional<std::string> read_user_registry_text(std::string_view, std::string_view) { return std::nullopt; }

std::vector<std::string> list_user_registry_subkeys(std::string_view) { return {}; }

}  // namespace mirn::platform
