/*
 * Binds log, crash and fix requests to their functions; applyFix alone takes the settings lane, as
 * its fixes can save settings.
 */
#include "api/fixes.h"
#include "api/request.h"
#include "core/crash_reports.h"

namespace mirn {

RequestTable diagnostics_requests() {
  return {
      {"logsOpen", open_logs_folder},
      {"crashPending", pending_crash},
      {"crashDismiss", dismiss_crash},
      {"applyFix", apply_fix, kSettingsLane},
  };
}

}  // namespace mirn
