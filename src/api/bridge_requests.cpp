#include "api/request.h"
#include "core/perf.h"

namespace mirn {

RequestTable bridge_requests() {
  return {
      // The window heard "ready" on the UI thread already; here the start is timed.
      {"uiReady", [] { mark_ui_ready(); }},
  };
}

}  // namespace mirn
