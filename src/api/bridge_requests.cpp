#include "api/request.h"
#include "core/perf.h"
#include "launch/warm_up.h"

namespace mirn {

RequestTable bridge_requests() {
  return {
      // The window heard "ready" on the UI thread already; here the start is timed. Only the first one starts the
      // warm-up: a reloaded page asks again.
      {"uiReady",
       [] {
         mark_ui_ready();
         start_warm_up_thread();
       }},
  };
}

}  // namespace mirn
