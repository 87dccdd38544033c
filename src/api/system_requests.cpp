#include "api/request.h"
#include "core/perf.h"
#include "core/system_info.h"

namespace mirn {

RequestTable system_requests() {
  return {
      {"sysInfo", collect_system_info},
      {"perfSummary", perf_summary},
  };
}

}  // namespace mirn
