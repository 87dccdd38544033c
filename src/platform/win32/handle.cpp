#include "platform/handle.h"

#include <windows.h>

namespace mirn::platform {

void Handle::close() {
  if (value_ != kNone) CloseHandle(reinterpret_cast<HANDLE>(value_));
  value_ = kNone;
}

}  // namespace mirn::platform
