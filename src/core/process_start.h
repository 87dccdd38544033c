#pragma once

#include "platform/clock.h"

namespace mirn {

/// The first call in the process records the time; later ones keep it. `process_main` calls it before anything else.
void mark_process_start();

/// When `mark_process_start` first ran. Any thread, once start-up has passed it.
Instant process_start_instant();

}  // namespace mirn
