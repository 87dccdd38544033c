#include "platform/handle.h"

#include <unistd.h>

namespace mirn::platform {

void Handle::close() {
  // Retrying close after EINTR could close a descriptor that another thread has just been given.
  if (value_ != kNone) ::close(static_cast<int>(value_));
  value_ = kNone;
}

}  // namespace mirn::platform
