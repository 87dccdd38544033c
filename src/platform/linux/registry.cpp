/*
 * There is no Windows registry here, so reads find nothing, listings are empty and writes report
 * false without storing anything.
 */
#include "platform/registry.h"

namespace mirn::platform {

std::optional<std::string> read_user_registry_text(std::string_view, std::string_view) { return std::nullopt; }

bool user_registry_available() { return false; }

bool write_user_registry_text(std::string_view, std::string_view, std::string_view) { return false; }

std::vector<std::string> list_user_registry_subkeys(std::string_view) { return {}; }

}  // namespace mirn::platform
