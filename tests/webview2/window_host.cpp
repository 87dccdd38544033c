// The WebView2 host against the stand-in loader beside this program: the calls it makes, in their order, and what
// its hooks answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <thread>

#include "app/page_recovery.h"
#include "platform/clock.h"
#include "platform/win32/wide.h"
#include "platform/win32/window/host.h"
#include "platform/window.h"

namespace mirn::platform {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

template <class F>
F stand_in(const char* name) {
  // The host loaded it already, by full path; this finds the same module.
  auto* module = GetModuleHandleW(L"WebView2Loader.dll");
  return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

std::vector<std::string> recorded_lines() {
  const auto record = stand_in<const wchar_t* (*)()>("StandInRecord");
  std::vector<std::string> lines;
  if (!record) return lines;
  std::wstringstream text(record());
  for (std::wstring line; std::getline(text, line);) lines.emplace_back(line.begin(), line.end());
  return lines;
}

bool recorded(std::string_view start) {
  for (const auto& line : recorded_lines()) {
    if (line.starts_with(start)) return true;
  }
  return false;
}

/// Runs the loop until `done` holds, for at most five seconds.
bool pump_until(const std::function<bool()>& done) {
  const auto deadline = GetTickCount64() + 5000;
  while (!done()) {
    if (GetTickCount64() > deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

/// Runs the jobs posted so far.
void settle() {
  bool done = false;
  post_to_event_loop([&done] { done = true; });
  ASSERT_TRUE(pump_until([&done] { return done; }));
}

struct Page {
  std::vector<std::pair<std::string, std::string>> messages;
  std::vector<std::string> new_windows;
  bool throw_next = false;
  std::vector<std::string> faults;
  std::vector<PageFailure> failures;
};

WebviewOptions page_options(Page& page) {
  return {
      .user_data_folder = Path("C:\\users\\mirn\\webview"),
      .url = "http://127.0.0.1:8080/index.html",
      .start_script = "window.started = 1;",
      .allow_navigation = [](std::string_view url) { return url.starts_with("http://127.0.0.1:8080/"); },
      .on_new_window = [&page](std::string_view url) { page.new_windows.emplace_back(url); },
      .on_message =
          [&page](std::string_view source, std::string_view text) {
            if (std::exchange(page.throw_next, false)) throw std::runtime_error("the page's request failed");
            page.messages.emplace_back(source, text);
          },
      .on_fault = [&page](std::string_view text) { page.faults.emplace_back(text); },
      .on_page_failed = [&page](PageFailure failure) { page.failures.push_back(failure); },
  };
}

std::unique_ptr<Window> main_window(bool native_frame = false) {
  auto window = create_window(
      {.title = "Mirn Client", .size = {1280, 800}, .minimum_size = {1100, 680}, .native_frame = native_frame});
  if (!window) throw std::runtime_error(window.error().text);
  return std::move(*window);
}

constexpr INT32 kBrowserEnded = 0;
constexpr INT32 kPageEnded = 1;
constexpr INT32 kUnresponsive = 2;

void fail_process(INT32 kind) { stand_in<void (*)(INT32)>("StandInFailProcess")(kind); }

/// The main window's own rule, deciding what each failure that the host reported leads to.
struct Owner {
  PageFailures rule;
  int reloads = 0;
  int messages = 0;
  std::vector<Milliseconds> reported_at;

  /// Takes the failures reported since the last call, as heard at `at`.
  void hear(Window& window, const std::vector<PageFailure>& failures, Milliseconds at) {
    settle();
    while (reported_at.size() < failures.size()) {
      reported_at.push_back(at);
      const auto recovery = rule.next(failures[reported_at.size() - 1], steady_now());
      if (recovery == PageRecovery::kReload) {
        ++reloads;
        window.reload_page();
      }
      if (recovery == PageRecovery::kNativeFrame) ++messages;
    }
  }
};

// One webview for all the tests below: the stand-in keeps its objects for the process.
class WebviewHostTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    window = main_window().release();
    const auto opened = window->open_webview(page_options(page));
    ASSERT_TRUE(opened) << opened.error().text;
    ASSERT_TRUE(pump_until([] { return recorded("Navigate "); }));
  }

  void SetUp() override { start_without_spell(); }

  // The webview outlives each case, and with it a spell of reports that one case left open.
  static void start_without_spell() {
    advance_clock(31s);  // longer than the host keeps a spell open between two reports
    settle();
    page.failures.clear();
  }

  static inline Window* window = nullptr;
  static inline Page page;
};

TEST_F(WebviewHostTest, SetsUpTheWebviewBeforeItLoadsThePage) {
  const auto lines = recorded_lines();
  EXPECT_THAT(lines, ElementsAre("CreateCoreWebView2EnvironmentWithOptions - C:\\users\\mirn\\webview",
                                 "CreateCoreWebView2Controller", "DefaultBackgroundColor FF0B0B0D",
                                 "AreDevToolsEnabled 0", StartsWith("Bounds 1280x800"), "IsVisible 1",
                                 "add NavigationStarting", "add NewWindowRequested", "add ProcessFailed",
                                 "add WebMessageReceived", StartsWith("AddScriptToExecuteOnDocumentCreated "),
                                 "Navigate http://127.0.0.1:8080/index.html"));
  // The message port comes first, so that the page's own start script can use it.
  EXPECT_THAT(lines[10], HasSubstr("window.chrome.webview"));
  EXPECT_LT(lines[10].find("postMessage"), lines[10].find("window.started = 1;"));
}

TEST_F(WebviewHostTest, HooksAnswerForThePage) {
  const auto navigate = stand_in<BOOL (*)(const wchar_t*)>("StandInNavigate");
  EXPECT_TRUE(navigate(L"http://127.0.0.1:8080/settings.html"));
  EXPECT_FALSE(navigate(L"https://example.org/"));

  const auto open = stand_in<BOOL (*)(const wchar_t*)>("StandInOpenWindow");
  EXPECT_TRUE(open(L"https://example.org/news"));  // handled, so nothing opens
  EXPECT_THAT(page.new_windows, ElementsAre("https://example.org/news"));

  const auto post = stand_in<HRESULT (*)(const wchar_t*, const wchar_t*)>("StandInPostMessage");
  post(L"http://127.0.0.1:8080/index.html", L"{\"id\":1,\"method\":\"state\",\"args\":\"ü\"}");
  EXPECT_THAT(page.messages,
              ElementsAre(std::pair<std::string, std::string>("http://127.0.0.1:8080/index.html",
                                                              "{\"id\":1,\"method\":\"state\",\"args\":\"ü\"}")));
}

TEST_F(WebviewHostTest, AHandlerThatThrowsFailsTheRuntimesCallAndIsLogged) {
  const auto post = stand_in<HRESULT (*)(const wchar_t*, const wchar_t*)>("StandInPostMessage");
  page.throw_next = true;
  EXPECT_EQ(post(L"http://127.0.0.1:8080/index.html", L"{\"id\":2}"), E_FAIL);
  EXPECT_THAT(page.faults, ElementsAre("a WebView2 handler failed: the page's request failed"));
  EXPECT_EQ(post(L"http://127.0.0.1:8080/index.html", L"{\"id\":3}"), S_OK);
  EXPECT_EQ(page.messages.back().second, "{\"id\":3}");
}

TEST_F(WebviewHostTest, ScriptsAndZoomReachTheWebview) {
  window->run_script("window.__launcherEvent && window.__launcherEvent({})");
  window->set_zoom(1.25);
  EXPECT_TRUE(recorded("ExecuteScript window.__launcherEvent && window.__launcherEvent({})"));
  EXPECT_TRUE(recorded("ZoomFactor 1.25"));
}

TEST_F(WebviewHostTest, FailedProcessesReachTheOwnerAndAReloadNavigatesToTheStartPageAgain) {
  // The browser, the page's process ended; a page that has only just stopped answering and a helper process (here
  // the GPU's) leave the page as it is.
  for (const INT32 kind : {0, 1, 2, 4}) fail_process(kind);
  settle();
  EXPECT_THAT(page.failures, ElementsAre(PageFailure::kHostEnded, PageFailure::kEnded));

  const auto navigations = [] {
    return std::ranges::count(recorded_lines(), std::string("Navigate http://127.0.0.1:8080/index.html"));
  };
  const auto before = navigations();
  window->reload_page();
  EXPECT_EQ(navigations(), before + 1);
}

TEST_F(WebviewHostTest, APageThatStaysUnansweringIsOneFailureForEachTenSecondsAndGetsOneReloadAndOneMessage) {
  const auto post = stand_in<HRESULT (*)(const wchar_t*, const wchar_t*)>("StandInPostMessage");
  Owner owner;
  // As the runtime does for a page that does not answer: every 2 s, here for 30 s.
  for (auto at = 0ms; at <= 30s; at += 2s) {
    fail_process(kUnresponsive);
    owner.hear(*window, page.failures, at);
    advance_clock(2s);
  }
  EXPECT_THAT(page.failures, Each(PageFailure::kUnresponsive));
  ASSERT_FALSE(owner.reported_at.empty());
  EXPECT_EQ(owner.reported_at.front(), 10s);
  EXPECT_EQ(owner.reloads, 1);
  EXPECT_EQ(owner.messages, 1);

  // A page that posts answers, and a report long after the last one is a spell of its own: neither is reported yet.
  const auto reported = page.failures.size();
  post(L"http://127.0.0.1:8080/index.html", L"{\"id\":4}");
  fail_process(kUnresponsive);
  advance_clock(8s);
  fail_process(kUnresponsive);
  advance_clock(31s);
  fail_process(kUnresponsive);
  settle();
  EXPECT_EQ(page.failures.size(), reported);
}

TEST_F(WebviewHostTest, AnEndedProcessOrAReloadEndsTheSpellOfThePageBefore) {
  const struct {
    const char* what;
    std::optional<INT32> ended;  ///< Without one, the owner loads the page again by itself.
    std::vector<PageFailure> reported;
    int reloads;
    int messages;
  } cases[] = {
      {"the page's process ended", kPageEnded, {PageFailure::kEnded}, 1, 0},
      {"the browser ended", kBrowserEnded, {PageFailure::kHostEnded}, 0, 1},
      {"a reload", std::nullopt, {}, 0, 0},
  };
  for (const auto& c : cases) {
    start_without_spell();
    Owner owner;
    // A spell opens at 0 s; at 6 s it ends one way or another; the new page is slow once at 12 s.
    fail_process(kUnresponsive);
    owner.hear(*window, page.failures, 0s);
    advance_clock(6s);
    if (c.ended) {
      fail_process(*c.ended);
    } else {
      window->reload_page();
    }
    owner.hear(*window, page.failures, 6s);
    advance_clock(6s);
    fail_process(kUnresponsive);
    owner.hear(*window, page.failures, 12s);
    EXPECT_EQ(page.failures, c.reported) << c.what;
    EXPECT_EQ(owner.reloads, c.reloads) << c.what;
    EXPECT_EQ(owner.messages, c.messages) << c.what;
  }
}

TEST_F(WebviewHostTest, SecondWebviewIsRefused) {
  Page other;
  EXPECT_FALSE(window->open_webview(page_options(other)));
}

TEST(WebviewHostFailureTest, RuntimeErrorsAreReported) {
  const struct {
    const wchar_t* step;
    const char* error;
  } cases[] = {{L"environment", "did not start (0x80070002)"}, {L"controller", "gave no webview (0x80070005)"}};
  for (const auto& c : cases) {
    SetEnvironmentVariableW(L"MIRN_STAND_IN_FAIL", c.step);
    Page page;
    const auto opened = main_window()->open_webview(page_options(page));
    SetEnvironmentVariableW(L"MIRN_STAND_IN_FAIL", nullptr);
    ASSERT_FALSE(opened);
    EXPECT_THAT(opened.error().text, HasSubstr(c.error));
  }
}

TEST(WebviewHostFailureTest, AControllerThatComesAfterTheHostGaveUpIsClosedAndNotKept) {
  const auto references = stand_in<LONG (*)()>("StandInControllerReferences");
  const auto closes = [] { return std::ranges::count(recorded_lines(), std::string("Close")); };
  const auto held = references();
  const auto closed = closes();
  // The loop ends while the host waits for its controller, as the time-out would end the wait.
  SetEnvironmentVariableW(L"MIRN_STAND_IN_LATE", L"controller");
  Page page;
  const auto opened = main_window()->open_webview(page_options(page));
  SetEnvironmentVariableW(L"MIRN_STAND_IN_LATE", nullptr);
  ASSERT_FALSE(opened);
  EXPECT_THAT(opened.error().text, HasSubstr("did not answer"));
  ASSERT_TRUE(pump_until([&] { return closes() > closed; }));
  EXPECT_EQ(references(), held);
}

TEST(EventLoopTest, RunsEveryPostedJobInOrderPastTheSystemsQueueLimit) {
  // More than the 10,000 messages that Windows keeps for a thread, posted from another one before the loop runs.
  constexpr int kJobs = 25'000;
  std::vector<int> seen;
  std::thread poster([&] {
    for (int i = 0; i < kJobs; ++i) post_to_event_loop([&seen, i] { seen.push_back(i); });
    post_to_event_loop([] { quit_event_loop(); });
  });
  poster.join();
  run_event_loop({});
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kJobs));
  for (int i = 0; i < kJobs; ++i) ASSERT_EQ(seen[i], i);
}

TEST(EventLoopTest, JobsGoOnInOrderWhileOneRunsANestedLoop) {
  std::vector<std::string> seen;
  post_to_event_loop([&seen] {
    seen.emplace_back("nested");
    // As the system's move loop or a dialog would, while the job has not returned yet.
    EXPECT_TRUE(pump_until([&seen] { return seen.size() == 3; }));
    seen.emplace_back("back");
    quit_event_loop();
  });
  post_to_event_loop([&seen] { seen.emplace_back("b"); });
  post_to_event_loop([&seen] { seen.emplace_back("c"); });
  run_event_loop({});
  EXPECT_THAT(seen, ElementsAre("nested", "b", "c", "back"));
}

TEST(EventLoopTest, SessionEndReachesTheLoop) {
  bool ended = false;
  post_to_event_loop([] {
    // As the system does at log-off: ask, then tell.
    HWND loop = win32::loop_window();
    EXPECT_TRUE(SendMessageW(loop, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
    SendMessageW(loop, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    quit_event_loop();
  });
  run_event_loop([&ended] { ended = true; });
  EXPECT_TRUE(ended);
}

TEST(WindowTest, HiddenFramelessWindowKeepsItsLogicalSizes) {
  auto window = main_window();
  EXPECT_FALSE(window->is_visible());
  const auto scale = window->monitor().scale;
  EXPECT_DOUBLE_EQ(window->client_size().width, 1280);
  EXPECT_DOUBLE_EQ(window->client_size().height, 800);
  EXPECT_EQ(window->outer_bounds().width, static_cast<int>(1280 * scale));  // no native frame around it

  window->set_maximized(true);
  EXPECT_FALSE(window->is_visible());
  EXPECT_TRUE(window->is_maximized());

  window->set_client_size({900, 500});  // below the minimum
  EXPECT_DOUBLE_EQ(window->client_size().width, 1100);
  EXPECT_DOUBLE_EQ(window->client_size().height, 680);
  EXPECT_FALSE(list_monitors().empty());
}

TEST(WindowTest, NativeFrameLiesAroundTheLogicalClientArea) {
  auto window = main_window(true);
  EXPECT_DOUBLE_EQ(window->client_size().width, 1280);
  EXPECT_DOUBLE_EQ(window->client_size().height, 800);
  EXPECT_GT(window->outer_bounds().width, 1280 * window->monitor().scale);
  EXPECT_GT(window->outer_bounds().height, 800 * window->monitor().scale);
}

TEST(WindowTest, AFramelessWindowTakesTheSystemFrameInsideItsBounds) {
  auto window = main_window();
  const auto outer = window->outer_bounds();
  window->use_native_frame();
  EXPECT_EQ(window->outer_bounds(), outer);
  EXPECT_LT(window->client_size().width, 1280);
  EXPECT_LT(window->client_size().height, 800);
}

TEST(WindowTest, FullScreenCoversTheMonitorAndComesBack) {
  auto window = main_window();
  window->show();
  const auto before = window->outer_bounds();
  window->set_fullscreen(true);
  EXPECT_TRUE(window->is_fullscreen());
  EXPECT_EQ(window->outer_bounds(), window->monitor().bounds);
  window->set_fullscreen(false);
  EXPECT_FALSE(window->is_fullscreen());
  EXPECT_EQ(window->outer_bounds(), before);
}

// What another program pastes: the file list of the clipboard.
std::vector<std::wstring> pasted_files() {
  std::vector<std::wstring> files;
  if (!OpenClipboard(nullptr)) return files;
  if (auto* drop = static_cast<HDROP>(GetClipboardData(CF_HDROP))) {
    const auto count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
      std::wstring name(DragQueryFileW(drop, index, nullptr, 0), L'\0');
      DragQueryFileW(drop, index, name.data(), static_cast<UINT>(name.size() + 1));
      files.push_back(name);
    }
  }
  CloseClipboard();
  return files;
}

TEST(ClipboardTest, AFileReadsBackAsTheOneEntryOfTheFileList) {
  auto window = main_window();
  const std::wstring first = L"C:\\users\\mirn\\Frames\\früh 2025-03-07_21-04-05_instant.mp4";
  ASSERT_TRUE(copy_file_to_clipboard(window->handle(), Path("C:\\users\\mirn\\old.mp4")));
  ASSERT_TRUE(copy_file_to_clipboard(window->handle(), Path(from_wide(first))));
  EXPECT_THAT(pasted_files(), ElementsAre(first));  // emptied before, so the older file is gone
}

}  // namespace
}  // namespace mirn::platform
