/*
 * Drives the overlay's tick against a fake surface and a clock the tests can advance, then looks
 * at what was shown, drawn and saved. The tests change the surface, the process set, the shared
 * texts or the flag file, and the following tick has to react. Mouse input goes straight into the
 * window state, between ticks. Since the settings, the status text and the reload request live
 * outside the fixture, what one test leaves there can reach the next.
 */
#include "overlay/tick.h"

#include <algorithm>

#include "overlay/fake_surface.h"
#include "overlay/shared.h"
#include "support/support.h"

namespace mirn {
namespace {

class OverlayTick : public TempFolderTest {
 protected:
  OverlayTick() {
    OverlayConfig settings;
    settings.enabled = true;
    set_overlay_settings(settings);
    overlay_layout_reload() = false;
  }

  // Past the 500 ms of the game search and the 400 ms of the edit check.
  void tick_later() {
    advance_clock(501ms);
    overlay_tick(state);
  }

  // Members are initialised in the order they are declared, so state has to stay last: it is built
  // with the surface and a callback that uses the two members between them.
  FakeSurface surface;
  int snapshots = 0;
  std::set<platform::ProcessId> processes{42};
  OverlayWindowState state{surface,
                           [this] {
                             ++snapshots;
                             return processes;
                           },
                           overlay_settings(), default_overlay_layout(), unix_time_ms()};
};

TEST_F(OverlayTick, WithoutTheGameStaysHiddenAndSearchesOnlyNowAndThen) {
  processes.clear();
  // The clock is not advanced between these ticks, so the first one searches and the other 19 fall
  // within the 500 ms wait.
  for (int i = 0; i < 20; ++i) overlay_tick(state);
  EXPECT_EQ(snapshots, 1) << "no process snapshot on every tick";
  EXPECT_EQ(surface.presents, 0);
  EXPECT_FALSE(surface.shown);
  tick_later();
  EXPECT_EQ(snapshots, 2);

  processes = {42};
  tick_later();
  EXPECT_TRUE(surface.shown);
  EXPECT_EQ(surface.width, 800);
}

TEST_F(OverlayTick, DrawsOnlyWhenSomethingChanged) {
  overlay_tick(state);
  ASSERT_EQ(state.frames_drawn, 1u);
  ASSERT_TRUE(surface.shown);
  for (int i = 0; i < 5; ++i) overlay_tick(state);
  EXPECT_EQ(state.frames_drawn, 1u) << "nothing changed, nothing drawn";
  EXPECT_EQ(surface.presents, 1);

  set_overlay_status_text("Quarlix · 3 online");
  overlay_tick(state);
  EXPECT_EQ(state.frames_drawn, 2u);
  // Put back because the text outlives this test. It is also a pending change, so the count
  // staying at 2 below shows that a too small area holds back even a frame that is due.
  set_overlay_status_text("");

  surface.area.width = 99;
  overlay_tick(state);
  EXPECT_EQ(state.frames_drawn, 2u) << "too small: left as it is";
  EXPECT_TRUE(surface.shown);
}

TEST_F(OverlayTick, AFrameThatCannotBeMadeIsTriedAgain) {
  overlay_tick(state);
  // The new width calls for a frame, and the failed attempt must not be remembered as drawn:
  // nothing else changes before the next tick, which still has to draw it.
  surface.area.width = 900;
  surface.frame_fails = true;
  overlay_tick(state);
  EXPECT_EQ(state.frames_drawn, 1u);
  surface.frame_fails = false;
  overlay_tick(state);
  EXPECT_EQ(state.frames_drawn, 2u);
  EXPECT_EQ(surface.width, 900);

  surface.frame_fails = true;
  set_overlay_status_text("Quarlix · 3 online");
  overlay_tick(state);
  surface.frame_fails = false;
  overlay_tick(state);
  EXPECT_EQ(state.frames_drawn, 3u);
  // The last pixel of the 900 by 600 area, far from the widgets; anything but 0 here would be left
  // over from the failed frame.
  EXPECT_EQ(surface.at(899, 599), 0u) << "a frame made again at the same size is cleared whole";
  set_overlay_status_text("");
}

TEST_F(OverlayTick, HidesWhenTheGameLosesFocusOrIsMinimised) {
  overlay_tick(state);
  ASSERT_TRUE(surface.shown);
  surface.focus.focused = false;
  overlay_tick(state);
  EXPECT_FALSE(surface.shown);
  // Focus alone is not enough: a minimised game keeps the overlay hidden even while it is reported
  // as focused.
  surface.focus = {.focused = true, .minimized = true};
  overlay_tick(state);
  EXPECT_FALSE(surface.shown);
  surface.focus.minimized = false;
  overlay_tick(state);
  EXPECT_TRUE(surface.shown);
  EXPECT_EQ(state.frames_drawn, 2u) << "shown again with a new frame";
}

TEST_F(OverlayTick, CountsEachPressOnceWhileTheGameHasTheFocusAndForgetsAfterASecond) {
  overlay_tick(state);
  record_mouse_buttons(state, 0x0001);  // left down
  record_mouse_buttons(state, 0x0001);  // still held: not again
  record_mouse_buttons(state, 0x0004);  // right down while left is held
  // Releases the left button, so the next left press counts as the second. The right press comes
  // again without a release in between, so the right count stays at 1.
  record_mouse_buttons(state, 0x0002 | 0x0004);
  record_mouse_buttons(state, 0x0001);
  EXPECT_EQ(count_recent_clicks(state, steady_now()), (std::pair<std::size_t, std::size_t>(2, 1)));

  advance_clock(1001ms);
  EXPECT_EQ(count_recent_clicks(state, steady_now()), (std::pair<std::size_t, std::size_t>(0, 0)));

  // Releases both buttons first, so that the press below would be a new one and only the missing
  // focus can keep it from counting.
  record_mouse_buttons(state, 0x0002 | 0x0008);
  surface.focus.focused = false;
  overlay_tick(state);
  record_mouse_buttons(state, 0x0001);
  EXPECT_EQ(count_recent_clicks(state, steady_now()).first, 0u) << "another program is in front";
}

TEST_F(OverlayTick, EditDragAndDoneSaveTheLayoutAndBringBackClickThrough) {
  must(write_file(overlay_edit_flag_path(), "1"));
  surface.focus.focused = false;  // edit mode shows the overlay also behind another window
  overlay_tick(state);
  ASSERT_TRUE(state.edit);
  EXPECT_FALSE(surface.click_through);
  EXPECT_TRUE(surface.shown);
  record_mouse_buttons(state, 0x0001);
  EXPECT_TRUE(state.left_clicks.empty()) << "no clicks in edit mode";

  const auto keys = state.boxes.front();
  overlay_left_down(state, 400, 5);  // between the widgets
  EXPECT_FALSE(state.dragged);
  overlay_left_down(state, keys.x + 5, keys.y + 5);
  EXPECT_TRUE(surface.captured);
  overlay_mouse_move(state, 300, keys.y + 5);
  // The pointer holds the box 5 pixels from its left edge, so x would become 4995 of 800; the
  // saved fraction stops at 0.98. The height of the pointer never changes, so y is saved as it
  // was.
  overlay_left_up(state, 5000, keys.y + 5);
  EXPECT_FALSE(surface.captured);
  const auto saved = load_overlay_layout();
  EXPECT_EQ(saved.at("keys")[0], 0.98);
  EXPECT_DOUBLE_EQ(saved.at("keys")[1], keys.y / 600.0);

  overlay_tick(state);
  // 0.98 of 800 is 784, where the box would run over the right edge. Drawing moves it back inside,
  // while the saved fraction stays 0.98.
  EXPECT_EQ(state.boxes.front().x, 800 - keys.w) << "drawn inside the area";
  // Pressing Done ends edit mode at once, flag file included. Hiding is left to the next tick,
  // which sees that the game has no focus.
  overlay_left_down(state, state.done.x + 1, state.done.y + 1);
  EXPECT_FALSE(state.edit);
  EXPECT_TRUE(surface.click_through);
  EXPECT_FALSE(is_file(overlay_edit_flag_path()));
  overlay_tick(state);
  EXPECT_FALSE(surface.shown) << "without focus once edit mode is over";
}

TEST_F(OverlayTick, AMovedWidgetAndTheEndedEditModeLeaveNothingBehind) {
  // Whatever was drawn around a box: its edit outline lies 3 pixels outside.
  const auto lit_around = [&](const WidgetBox& box) {
    int lit = 0;
    // The bounds are cut to the surface, since the 3 pixel margin of a box at the edge would reach
    // outside it.
    for (int y = std::max(0, box.y - 3); y < std::min(surface.height, box.y + box.h + 3); ++y) {
      for (int x = std::max(0, box.x - 3); x < std::min(surface.width, box.x + box.w + 3); ++x) {
        lit += surface.at(x, y) != 0;
      }
    }
    return lit;
  };
  must(write_file(overlay_edit_flag_path(), "1"));
  overlay_tick(state);
  // Copies, not references: the next frames replace the boxes, and the old places are needed to
  // look for leftovers.
  const auto keys = state.boxes.front();
  const auto done = state.done;
  ASSERT_GT(lit_around(keys), 0);
  overlay_left_down(state, keys.x + 5, keys.y + 5);
  // Grabbed at 5, 5 and released at 405, -195, so the box moves by 400 to the right and 200 up.
  overlay_left_up(state, keys.x + 405, keys.y - 195);
  overlay_tick(state);
  ASSERT_EQ(state.boxes.front().x, keys.x + 400);
  EXPECT_EQ(lit_around(keys), 0) << "where the keys stood";
  EXPECT_GT(lit_around(state.boxes.front()), 0);

  overlay_left_down(state, done.x + 1, done.y + 1);
  overlay_tick(state);
  // One frame for entering edit mode, one for the moved box and one for leaving; the game has the
  // focus here, so the last tick draws instead of hiding.
  EXPECT_EQ(state.frames_drawn, 3u);
  EXPECT_EQ(lit_around(done), 0) << "the Done banner";
  const auto& moved = state.boxes.front();
  EXPECT_EQ(surface.at(moved.x - 3, moved.y - 3), 0u) << "the outline";
}

TEST_F(OverlayTick, FollowsTheEditFlagAndReloadsTheLayoutWhenAsked) {
  overlay_tick(state);
  must(write_file(overlay_edit_flag_path(), "1"));
  tick_later();
  EXPECT_TRUE(state.edit);
  must(remove_file_if_present(overlay_edit_flag_path()));
  tick_later();
  EXPECT_FALSE(state.edit);
  EXPECT_TRUE(is_file(overlay_layout_path())) << "leaving edit mode saves";

  must(write_file(overlay_layout_path(), R"({"info":[0.5,"x"]})"));
  // Changed in memory too, so that finding the defaults afterwards proves the file was read again.
  state.layout["info"] = {0.3, 0.3};
  overlay_layout_reload() = true;
  // No time has to pass here: a requested reload does not wait for the interval of the edit check.
  overlay_tick(state);
  EXPECT_EQ(state.layout, default_overlay_layout()) << "a damaged file gives the defaults";
}

}  // namespace
}  // namespace mirn
