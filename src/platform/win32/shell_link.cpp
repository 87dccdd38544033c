/*
 * Finds the desktop and programs folders and writes shortcut files through the shell's COM
 * objects. A shortcut is filled in through IShellLinkW, gets its application id through the
 * property store and is saved through IPersistFile, three interfaces of one object. The id has to
 * be set before the save to end up in the file.
 */
#include <initguid.h>
// initguid first: the property key below is defined, not just declared, in this file.
#include <knownfolders.h>
#include <objbase.h>
#include <objidl.h>
#include <propkey.h>
#include <propsys.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/shell.h"
#include "platform/win32/released.h"
#include "platform/win32/wide.h"

namespace mirn::platform {
namespace {

// Each successful CoInitializeEx needs its own CoUninitialize, even if COM was already running on
// the thread. A failed one must not be balanced, as that would undo somebody else's start.
struct ComScope {
  bool initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  ComScope() = default;
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (initialised) CoUninitialize();
  }
};

void set_application_id(IShellLinkW* link, const std::wstring& id) {
  Released<IPropertyStore> store;
  // The id is optional: without a property store the shortcut is still written, only without it.
  if (FAILED(link->QueryInterface(IID_IPropertyStore, reinterpret_cast<void**>(&store.pointer)))) return;
  PROPVARIANT value;
  PropVariantInit(&value);
  value.vt = VT_LPWSTR;
  // The value borrows the string's buffer, so it must not be passed to PropVariantClear, which
  // would try to free it.
  value.pwszVal = const_cast<wchar_t*>(id.c_str());
  store.pointer->SetValue(PKEY_AppUserModel_ID, value);
  store.pointer->Commit();
}

}  // namespace

std::optional<Path> known_folder_path(KnownFolder folder) {
  PWSTR text = nullptr;
  const auto& id = folder == KnownFolder::kDesktop ? FOLDERID_Desktop : FOLDERID_Programs;
  const auto status = SHGetKnownFolderPath(id, 0, nullptr, &text);
  std::optional<Path> path;
  if (SUCCEEDED(status) && text && *text) path = Path(from_wide(text));
  // The buffer has to be freed even if the call failed; null is accepted.
  CoTaskMemFree(text);
  return path;
}

Result<void> write_shell_link(const Path& path, const ShellLink& link) {
  // Declared first and so destroyed last: the interfaces below are released before COM is shut
  // down.
  const ComScope com;
  Released<IShellLinkW> shell_link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&shell_link.pointer)))) {
    return fail("shell link not available");
  }
  const auto target = to_wide(link.target.text());
  shell_link.pointer->SetPath(target.c_str());
  shell_link.pointer->SetWorkingDirectory(to_wide(link.directory.text()).c_str());
  shell_link.pointer->SetDescription(to_wide(link.description).c_str());
  // Index 0 takes the first icon of the target itself.
  shell_link.pointer->SetIconLocation(target.c_str(), 0);
  set_application_id(shell_link.pointer, to_wide(link.application_id));
  Released<IPersistFile> file;
  if (FAILED(shell_link.pointer->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.pointer)))) {
    return fail("persist file not available");
  }
  if (FAILED(file.pointer->Save(to_wide(path.text()).c_str(), TRUE))) return fail("could not save the shortcut");
  return {};
}

}  // namespace mirn::platform
