/*
 * Answers with details of the computer and a performance summary, filling in the autostart flag
 * after the rest has been collected.
 */
#include "api/request.h"
#include "core/perf.h"
#include "core/system_info.h"
#include "updater/shortcuts.h"

namespace mirn {

RequestTable system_requests() {
  return {
      {"sysInfo",
       [] {
         auto info = collect_system_info();
         info.autostart = autostart_enabled();
         return info;
       }},
      {"perfSummary", perf_summary},
  };
}

}  // namespace mirn
