#include "app/power_save.h"

#include "core/main_window_state.h"
#include "core/ui_events.h"
#include "game/registry.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/machine.h"

namespace mirn {
namespace {

constexpr Milliseconds kPassInterval{500};

PowerSaveView look(platform::WindowHandle window) {
  PowerSaveView view{.main_window = window};
  view.minimized = platform::is_window_minimized(window);
  view.foreground = platform::foreground_window();
  view.game_busy = any_game_in_state("starting") || any_game_in_state("running");
  view.foreground_is_ours =
      view.foreground != 0 && platform::window_process(view.foreground) == platform::current_process_id();
  return view;
}

}  // namespace

bool should_save_power(const PowerSaveView& view) {
  return view.minimized ||
         (view.game_busy && view.foreground != 0 && view.foreground != view.main_window && !view.foreground_is_ours);
}

void power_save_loop() {
  // Nothing is applied for the first state, so the process keeps what it was started with until it first saves.
  bool saving = false;
  for (;;) {
    sleep_for(kPassInterval);
    const auto window = main_window_handle();
    if (window == 0) continue;
    const auto view = look(window);
    if (!view.minimized) forget_game_minimize_once_restored();
    const bool now_saving = should_save_power(view);
    if (now_saving == saving) continue;
    platform::set_power_saving(now_saving);
    emit_page_event("powerSave", Json{{"saving", now_saving}});
    saving = now_saving;
  }
}

}  // namespace mirn
