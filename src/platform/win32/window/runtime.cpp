/*
 * Finds a way to start a WebView2 environment and hands it out as a Runtime. find_runtime tries
 * the loader DLL beside the executable first, then the DLL of a runtime whose folder the registry
 * names, and fails when neither gives an entry point. The two entry points differ in signature,
 * which the start function hides. It holds a bare function address, so the DLL it came from has to
 * stay loaded.
 */
#include "platform/win32/window/runtime.h"

#include <optional>

#include "platform/win32/wide.h"
#include "platform/win32/window/webview2_abi.h"

namespace mirn::platform::win32 {
namespace {

constexpr wchar_t kClientState[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

std::wstring program_folder() {
  std::wstring path(32'768, L'\0');
  const auto size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(size);
  const auto slash = path.find_last_of(L"\\/");
  // The separator stays, so that a file name can be appended: C:\Apps\mirn.exe gives C:\Apps\.
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// By full path only: a loader from the search path or the working folder would be anybody's.
std::optional<Runtime> loader_beside_program() {
  auto* module = LoadLibraryExW((program_folder() + L"WebView2Loader.dll").c_str(), nullptr,
                                LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return std::nullopt;
  const auto entry = reinterpret_cast<webview2::CreateEnvironmentWithOptions>(
      reinterpret_cast<void*>(GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions")));
  if (!entry) return std::nullopt;
  // The null browser folder leaves it to the loader to find an installed runtime; the null options
  // mean its defaults.
  return Runtime{[entry](const std::wstring& folder, IUnknown* handler) {
    return entry(nullptr, folder.c_str(), nullptr, handler);
  }};
}

std::optional<std::wstring> installed_runtime_folder(HKEY hive) {
  std::wstring folder(32'768, L'\0');
  auto size = static_cast<DWORD>(folder.size() * sizeof(wchar_t));
  // The flag reads the 32-bit view of the registry. The size goes in as bytes, 65,536 for the
  // 32,768 characters.
  if (RegGetValueW(hive, kClientState, L"EBWebView", RRF_RT_REG_SZ | RRF_SUBKEY_WOW6432KEY, nullptr, folder.data(),
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The buffer is still full length here; without the cut, text appended to the folder would land
  // behind the terminator.
  folder.resize(wcsnlen(folder.c_str(), folder.size()));
  if (folder.empty()) return std::nullopt;
  return folder;
}

// Undocumented, but it lets the program run alone, which self-update needs.
std::optional<Runtime> installed_runtime() {
  // The machine-wide installation is asked before the user's own. A hive whose folder, DLL or
  // entry is missing is passed over, so the other still gets its turn.
  for (auto* hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    const auto folder = installed_runtime_folder(hive);
    if (!folder) continue;
    auto* module = LoadLibraryExW((*folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll").c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) continue;
    const auto entry = reinterpret_cast<webview2::CreateEnvironmentInternal>(
        reinterpret_cast<void*>(GetProcAddress(module, "CreateWebViewEnvironmentWithOptionsInternal")));
    if (!entry) continue;
    return Runtime{[entry](const std::wstring& folder, IUnknown* handler) {
      return entry(true, 0, folder.c_str(), nullptr, handler);
    }};
  }
  return std::nullopt;
}

}  // namespace

Result<Runtime> find_runtime() {
  if (auto runtime = loader_beside_program()) return std::move(*runtime);
  if (auto runtime = installed_runtime()) return std::move(*runtime);
  return fail("the WebView2 runtime is not installed");
}

}  // namespace mirn::platform::win32
