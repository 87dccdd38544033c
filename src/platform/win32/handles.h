#pragma once

#include <windows.h>

#include "platform/handle.h"

namespace mirn::platform {

/// Owns what a Win32 call returned; the calls that fail with NULL and those that fail with INVALID_HANDLE_VALUE
/// both give an empty handle.
inline Handle owned(HANDLE handle) { return handle ? Handle(reinterpret_cast<std::intptr_t>(handle)) : Handle(); }

inline HANDLE raw(const Handle& handle) { return reinterpret_cast<HANDLE>(handle.value()); }

}  // namespace mirn::platform
