#pragma once

#include <windows.h>

#include "base/result.h"

// The one form of a system failure: its message, then " (os error N)".

namespace mirn::platform {

Error os_error(DWORD code = GetLastError());

inline Failure os_failure(DWORD code = GetLastError()) { return Failure(os_error(code)); }

/// For the CNG functions, which give a status in place of a system error code.
Failure status_failure(std::string_view doing, LONG status);

}  // namespace mirn::platform
