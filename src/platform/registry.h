#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The current user's part of the Windows registry. Linux has none and reports nothing. Any thread may call this.

namespace mirn::platform {

/// A text value under HKEY_CURRENT_USER, such as `Software\...\Uninstall\X` and `InstallLocation`, up to its first
/// NUL. Nothing when the key or the value is missing, or is no text, or when its first 65,536 bytes hold no NUL.
std::optional<std::string> read_user_registry_text(std::string_view key, std::string_view value);

/// Whether this system has the registry, `reg.exe` and shell links at all.
bool user_registry_available();

/// Sets a REG_SZ value, creating the key. False where it cannot, Linux included.
bool write_user_registry_text(std::string_view key, std::string_view value, std::string_view text);

/// The names of the subkeys of a key under HKEY_CURRENT_USER, in the registry's order. Empty when the key cannot be
/// opened, and always on Linux.
std::vector<std::string> list_user_registry_subkeys(std::string_view key);

}  // namespace mirn::platform
