// The launcher's window while games run, on a real Windows window.
#ifdef _WIN32

#include <windows.h>

#include "config/settings_store.h"
#include "core/main_window_state.h"
#include "game/registry.h"
#include "support/support.h"
#include "support/ui_recorder.h"

namespace mirn {
namespace {

class LauncherWindowWhilePlaying : public testing::Test {
 protected:
  LauncherWindowWhilePlaying() {
    *lock_game_registry() = GameRegistry{};
    WNDCLASSW kind{};
    kind.lpfnWndProc = DefWindowProcW;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.lpszClassName = L"MirnMainWindowTest";
    RegisterClassW(&kind);
    window = CreateWindowExW(WS_EX_TOPMOST, kind.lpszClassName, L"Mirn Client", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                             nullptr, nullptr, kind.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    set_main_window_handle(reinterpret_cast<platform::WindowHandle>(window));
  }
  ~LauncherWindowWhilePlaying() override {
    set_main_window_handle(0);
    lock_settings()->no_minimize_play = false;
    DestroyWindow(window);
    *lock_game_registry() = GameRegistry{};
  }

  static void play(const std::string& profile, const char* state) {
    register_launch(profile);
    set_game_state(profile, "starting", "Preparing");
    set_game_state(profile, state, "");
  }

  bool minimized() const { return IsIconic(window); }
  bool topmost() const { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

  UiRecorder recorder;
  HWND window = nullptr;
};

TEST_F(LauncherWindowWhilePlaying, MinimisesOnceAndComesBackWhenTheLastGameEnds) {
  register_launch("a");
  set_game_state("a", "starting", "Preparing");
  EXPECT_FALSE(minimized());
  EXPECT_TRUE(topmost());

  set_game_state("a", "running", "Minecraft is running");
  EXPECT_TRUE(minimized());
  EXPECT_FALSE(topmost());

  // The user takes the window back: a second game's window does not take it away again.
  ShowWindow(window, SW_RESTORE);
  play("b", "running");
  minimize_for_game("window");
  EXPECT_FALSE(minimized());

  ShowWindow(window, SW_MINIMIZE);
  set_game_state("a", "idle", "");
  EXPECT_TRUE(minimized()) << "one game still runs";
  set_game_state("b", "idle", "");
  EXPECT_FALSE(minimized());

  // A new period of play may minimise again.
  play("a", "running");
  EXPECT_TRUE(minimized());
}

TEST_F(LauncherWindowWhilePlaying, StaysWhenTheUserSaysSoOrHadMinimisedItHimself) {
  lock_settings()->no_minimize_play = true;
  play("a", "running");
  EXPECT_FALSE(minimized());
  set_game_state("a", "idle", "");

  lock_settings()->no_minimize_play = false;
  ShowWindow(window, SW_MINIMIZE);
  play("a", "running");
  set_game_state("a", "idle", "");
  EXPECT_TRUE(minimized()) << "the launcher gives back only what it took";
}

}  // namespace
}  // namespace mirn

#endif
