#include "platform/named_mutex.h"

#include <windows.h>

#include "platform/win32/handles.h"
#include "platform/win32/wide.h"

namespace mirn::platform {

NamedMutex::NamedMutex(std::string_view name) {
  handle_ = owned(CreateMutexW(nullptr, FALSE, to_wide(name).c_str()));
  // Access is refused only to a mutex that somebody else made.
  existed_ = handle_ ? GetLastError() == ERROR_ALREADY_EXISTS : GetLastError() == ERROR_ACCESS_DENIED;
}

bool NamedMutex::exists(std::string_view name) {
  const auto handle = owned(OpenMutexW(SYNCHRONIZE, FALSE, to_wide(name).c_str()));
  return handle || GetLastError() == ERROR_ACCESS_DENIED;
}

}  // namespace mirn::platform
