/*
 * Turns the calling thread's current stack into text, one line per frame with the innermost first.
 * The frames are captured as raw return addresses, and each is then matched to the loaded module
 * that contains it. Nothing is kept between calls.
 */
#include "platform/call_stack.h"

#include <windows.h>

#include <array>

#include <fmt/format.h>

namespace mirn::platform {
namespace {

std::string module_name(HMODULE module) {
  std::array<wchar_t, MAX_PATH> path{};
  const auto length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
  std::wstring_view name(path.data(), length);
  if (const auto slash = name.find_last_of(L"\\/"); slash != std::wstring_view::npos) name.remove_prefix(slash + 1);
  // The first call only measures. The length is passed explicitly, so no terminating NUL is
  // counted or written.
  std::string text(
      WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), text.data(),
                      static_cast<int>(text.size()), nullptr, nullptr);
  return text;
}

}  // namespace

// Module and offset only: the program carries no symbols, and the offsets can be looked up in the build's map.
std::string describe_call_stack() {
  std::array<void*, 62> frames{};
  // Skips one frame, this function's own. At most 62 are kept, so a deeper stack loses its
  // outermost callers.
  const auto count = CaptureStackBackTrace(1, static_cast<DWORD>(frames.size()), frames.data(), nullptr);
  std::string listing;
  for (USHORT frame = 0; frame < count; ++frame) {
    if (frame > 0) listing += '\n';
    HMODULE module = nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(frames[frame]);
    // FROM_ADDRESS makes the second argument an address inside the module instead of a name, hence
    // the cast. The reference count stays unchanged, so there is no handle to free.
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(frames[frame]), &module)) {
      // A module handle is its load address, so 0x7ff612341a2b in a module at 0x7ff612340000 gives
      // +0x1a2b, wherever the module was loaded.
      listing += fmt::format("{}+0x{:x}", module_name(module), address - reinterpret_cast<std::uintptr_t>(module));
    } else {
      listing += fmt::format("0x{:x}", address);
    }
  }
  return listing;
}

}  // namespace mirn::platform
