#include "api/request.h"

namespace mirn {

RequestTable bridge_requests() {
  return {
      // The window heard "ready" on the UI thread already; this reply only closes the request.
      {"uiReady", [] {}},
  };
}

}  // namespace mirn
