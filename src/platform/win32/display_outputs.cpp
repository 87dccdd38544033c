#include <dxgi.h>
#include <windows.h>

#include "platform/desktop.h"
#include "platform/win32/released.h"

namespace mirn::platform {
namespace {

using CreateFactory = HRESULT(WINAPI*)(REFIID, void**);

struct Library {
  HMODULE module;
  explicit Library(HMODULE loaded) : module(loaded) {}
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() {
    if (module) FreeLibrary(module);
  }
};

}  // namespace

std::vector<Rect> display_outputs() {
  // Loaded when asked, so that no other start of the program loads the graphics libraries.
  const Library dxgi(LoadLibraryExW(L"dxgi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (!dxgi.module) return {};
  const auto create =
      reinterpret_cast<CreateFactory>(reinterpret_cast<void*>(GetProcAddress(dxgi.module, "CreateDXGIFactory1")));
  Released<IDXGIFactory1> factory;
  if (!create || FAILED(create(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory.pointer)))) return {};
  // The screen source counts the outputs of the first adapter, as the system lists them.
  Released<IDXGIAdapter1> adapter;
  if (FAILED(factory.pointer->EnumAdapters1(0, &adapter.pointer))) return {};
  std::vector<Rect> outputs;
  for (UINT index = 0;; ++index) {
    Released<IDXGIOutput> output;
    if (FAILED(adapter.pointer->EnumOutputs(index, &output.pointer))) break;
    DXGI_OUTPUT_DESC description{};
    if (FAILED(output.pointer->GetDesc(&description))) break;
    const auto& corners = description.DesktopCoordinates;
    outputs.push_back({corners.left, corners.top, corners.right - corners.left, corners.bottom - corners.top});
  }
  return outputs;
}

}  // namespace mirn::platform
