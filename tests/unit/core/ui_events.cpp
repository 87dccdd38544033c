#include "core/ui_events.h"

#include "support/support.h"
#include "support/ui_recorder.h"

namespace mirn {
namespace {

TEST(UiEvents, AFirstSenderStaysAndPageEventsKeepTheirText) {
  UiRecorder recorder;
  install_ui_sender([](UiEvent) { FAIL() << "the second sender was used"; });
  recorder.take();

  emit_page_event("log", "say \"hi\" \\ </script>\n/ ünï €");
  show_toast("ok", "done");
  EXPECT_THAT(
      recorder.take_scripts(),
      testing::ElementsAre(
          R"(window.__launcherEvent && window.__launcherEvent({"type":"log","data":"say \"hi\" \\ </script>\n/ ünï €"}))",
          R"(window.__launcherEvent && window.__launcherEvent({"type":"toast","data":{"kind":"ok","text":"done"}}))"));
}

TEST(UiEvents, SignInResultReachesOnlyTheSignInThatWaits) {
  deliver_sign_in_result(SignInResult{std::string("https://nobody.example/")});

  auto first = expect_sign_in_result();
  auto second = expect_sign_in_result();
  EXPECT_EQ(error_of(first.get().redirect), "Microsoft sign-in was cancelled");

  deliver_sign_in_result(SignInResult{std::string("https://redirect.example/?code=1")});
  deliver_sign_in_result(SignInResult{std::string("https://redirect.example/?code=2")});
  EXPECT_EQ(second.get().redirect.value_or(""), "https://redirect.example/?code=1");

  auto third = expect_sign_in_result();
  EXPECT_EQ(third.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
}

}  // namespace
}  // namespace mirn
