#include "core/window_commands.h"

#include "support/support.h"
#include "support/ui_recorder.h"

namespace mirn {
namespace {

using platform::Rect;

// Keeps the state that the commands read and the calls that they make.
class FakeWindow : public platform::Window {
 public:
  Result<void> open_webview(platform::WebviewOptions /*options*/) override { return {}; }
  void run_script(std::string_view /*script*/) override {}
  void set_zoom(double /*factor*/) override {}
  void reload_page() override {}
  void use_native_frame() override {}
  platform::WindowHandle handle() const override { return 1; }
  bool is_visible() const override { return true; }
  bool is_minimized() const override { return false; }
  bool is_maximized() const override { return maximized; }
  bool is_fullscreen() const override { return fullscreen; }
  Rect outer_bounds() const override { return outer; }
  platform::LogicalSize client_size() const override { return {}; }
  platform::Monitor monitor() const override { return {screen, screen, 1}; }
  void show() override { calls.push_back("show"); }
  void minimize() override { calls.push_back("minimize"); }
  void set_maximized(bool on) override { calls.push_back(on ? "maximize" : "restore"); }
  void set_fullscreen(bool on) override {
    calls.push_back(on ? "enter full screen" : "leave full screen");
    fullscreen = on;
  }
  void set_client_size(platform::LogicalSize /*size*/) override {}
  void move_to(int x, int y) override { calls.push_back(fmt::format("move {} {}", x, y)); }
  void begin_drag() override { calls.push_back("drag"); }
  void begin_resize(platform::WindowEdge edge) override {
    calls.push_back(fmt::format("resize {}", static_cast<int>(edge)));
  }

  bool maximized = false;
  bool fullscreen = false;
  Rect outer{0, 0, 1280, 800};
  Rect screen{0, 0, 1920, 1080};
  std::vector<std::string> calls;
};

TEST(WindowCommands, DoWhatTheStateAllows) {
  UiRecorder recorder;
  recorder.take();
  const struct {
    std::string_view name;
    std::int64_t number;
    bool maximized;
    bool fullscreen;
    std::vector<std::string> calls;
  } cases[] = {
      {"minimize", 0, false, false, {"minimize"}},
      {"maximize", 0, false, false, {"maximize"}},
      {"maximize", 0, true, false, {"restore"}},
      {"maximize", 0, true, true, {"leave full screen"}},
      {"Maximize", 0, false, false, {}},
      {"fullscreen", 0, false, false, {"enter full screen"}},
      {"fullscreen", 0, false, true, {"leave full screen"}},
      {"drag", 0, false, false, {"drag"}},
      {"drag", 0, false, true, {}},
      {"resize", 10, false, false, {"resize 10"}},
      {"resize", 17, false, false, {"resize 17"}},
      {"resize", 9, false, false, {}},
      {"resize", 18, false, false, {}},
      {"resize", 13, true, false, {}},
      {"resize", 13, false, true, {}},
      {"", 0, false, false, {}},
      {"ready", 0, false, false, {}},
  };
  for (const auto& [name, number, maximized, fullscreen, calls] : cases) {
    FakeWindow window;
    window.maximized = maximized;
    window.fullscreen = fullscreen;
    apply_window_command(window, name, number);
    EXPECT_EQ(window.calls, calls) << name << " " << number;
  }
  EXPECT_THAT(recorder.take(), testing::SizeIs(3));
}

TEST(WindowCommands, TellThePageOfFullScreenAndCloseThroughTheLoop) {
  UiRecorder recorder;
  recorder.take();
  FakeWindow window;
  window.maximized = true;
  apply_window_command(window, "fullscreen", 0);
  apply_window_command(window, "maximize", 0);
  apply_window_command(window, "close", 0);

  auto events = recorder.take();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_THAT(std::get<RunScript>(events[0]).script, testing::HasSubstr(R"({"maximized":true,"fullscreen":true})"));
  EXPECT_THAT(std::get<RunScript>(events[1]).script, testing::HasSubstr(R"({"maximized":false,"fullscreen":false})"));
  EXPECT_TRUE(std::holds_alternative<Quit>(events[2]));
}

TEST(WindowCommands, CentringKeepsALargeWindowOnTheMonitor) {
  FakeWindow window;
  window.screen = {-1920, 0, 1920, 1081};
  center_on_monitor(window);
  window.outer = {0, 0, 2000, 900};
  center_on_monitor(window);
  EXPECT_THAT(window.calls, testing::ElementsAre("move -1600 140", "move -1920 90"));
}

}  // namespace
}  // namespace mirn
