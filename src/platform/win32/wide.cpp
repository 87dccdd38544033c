#include "platform/win32/wide.h"

#include <windows.h>

namespace mirn::platform {

std::wstring to_wide(std::string_view text) {
  if (text.empty()) return {};
  const auto size = static_cast<int>(text.size());
  std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

std::string from_wide(std::wstring_view text) {
  if (text.empty()) return {};
  const auto size = static_cast<int>(text.size());
  std::string narrow(WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), static_cast<int>(narrow.size()), nullptr, nullptr);
  return narrow;
}

std::wstring long_path(const Path& path) {
  const auto wide = to_wide(path.text());
  if (wide.starts_with(LR"(\\?\)") || wide.starts_with(LR"(\\.\)")) return wide;
  // The prefix turns off the system's own clean-up of "..", "." and "/", so that is done first.
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const auto size = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (size == 0) return wide;
    if (size < full.size()) {
      full.resize(size);
      break;
    }
    full.resize(size);
  }
  if (full.starts_with(LR"(\\.\)")) return full;  // A device such as NUL.
  if (full.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + full.substr(2);
  return LR"(\\?\)" + full;
}

std::string without_long_prefix(std::wstring_view path) {
  if (path.starts_with(LR"(\\?\UNC\)")) return "\\\\" + from_wide(path.substr(8));
  if (path.starts_with(LR"(\\?\)")) return from_wide(path.substr(4));
  return from_wide(path);
}

}  // namespace mirn::platform
