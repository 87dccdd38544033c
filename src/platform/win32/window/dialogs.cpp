#include <windows.h>
// After windows.h, which they need.
#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstring>

#include "platform/win32/wide.h"
#include "platform/window.h"

namespace mirn::platform {

void show_error_box(std::string_view text) {
  MessageBoxW(nullptr, to_wide(text).c_str(), L"Mirn Client", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

std::optional<Path> pick_file(WindowHandle owner, std::string_view title, const std::vector<FileFilter>& filters) {
  // The dialog's shell views need COM on the calling thread, which is a worker's.
  const auto com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

  std::wstring filter_text;
  for (const auto& filter : filters) {
    filter_text += to_wide(filter.label) + L'\0' + to_wide(filter.pattern) + L'\0';
  }
  filter_text += L'\0';
  const auto wide_title = to_wide(title);
  std::wstring chosen(32'768, L'\0');

  OPENFILENAMEW dialog{sizeof(dialog)};
  dialog.hwndOwner = reinterpret_cast<HWND>(owner);
  dialog.lpstrFilter = filters.empty() ? nullptr : filter_text.c_str();
  dialog.lpstrFile = chosen.data();
  dialog.nMaxFile = static_cast<DWORD>(chosen.size());
  dialog.lpstrTitle = wide_title.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
  const bool picked = GetOpenFileNameW(&dialog) != FALSE;

  if (SUCCEEDED(com)) CoUninitialize();
  if (!picked) return std::nullopt;
  chosen.resize(wcsnlen(chosen.c_str(), chosen.size()));
  return Path(from_wide(chosen));
}

Result<void> copy_file_to_clipboard(WindowHandle owner, const Path& file) {
  const auto wide = to_wide(file.text());
  // The header, the path with its zero, and the zero that ends the list.
  const auto size = sizeof(DROPFILES) + (wide.size() + 1) * sizeof(wchar_t) + sizeof(wchar_t);
  auto* memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!memory) return fail("out of memory");
  auto* block = static_cast<char*>(GlobalLock(memory));
  if (!block) {
    GlobalFree(memory);
    return fail("out of memory");
  }
  auto* header = reinterpret_cast<DROPFILES*>(block);
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::memcpy(block + sizeof(DROPFILES), wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  if (!OpenClipboard(reinterpret_cast<HWND>(owner))) {
    GlobalFree(memory);
    return fail("the clipboard is in use - try again");
  }
  EmptyClipboard();
  const bool set = SetClipboardData(CF_HDROP, memory) != nullptr;
  CloseClipboard();
  if (!set) {
    GlobalFree(memory);
    return fail("could not copy the file");
  }
  return {};
}

}  // namespace mirn::platform
