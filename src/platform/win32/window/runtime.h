#pragma once

#include <unknwn.h>
#include <windows.h>

#include <functional>
#include <string>

#include "base/result.h"

namespace mirn::platform::win32 {

/// The way into the WebView2 runtime on this machine.
struct Runtime {
  /// Asks for an environment for the user data folder; the handler hears of it on this thread.
  std::function<HRESULT(const std::wstring& user_data_folder, IUnknown* handler)> start;
};

/// WebView2Loader.dll beside the executable, else the installed runtime itself; fails when neither is there.
Result<Runtime> find_runtime();

}  // namespace mirn::platform::win32
