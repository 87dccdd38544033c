#include "app/sign_in_window.h"

#include "accounts/microsoft_sign_in.h"

#include "base/text.h"
#include "support/support.h"
#include "support/ui_recorder.h"

namespace mirn {
namespace {

std::vector<std::string> delivered(UiRecorder& recorder) {
  std::vector<std::string> redirects;
  for (auto& event : recorder.take()) redirects.push_back(std::get<SignInResult>(event).redirect.value());
  return redirects;
}

TEST(SignInWindow, OnlyTheDesktopRedirectEndsTheSignIn) {
  UiRecorder recorder;
  recorder.take();
  const auto redirect = sign_in_redirect_url();
  ASSERT_TRUE(redirect.starts_with("https://")) << redirect;
  const struct {
    std::string url;
    bool ends;
  } cases[] = {
      {redirect + "?code=M.C1_ab&lc=1031", true},
      {redirect, true},
      {redirect + "#error=access_denied", true},
      {"https://login.live.com/oauth20_authorize.srf?redirect_uri=" + redirect, false},
      {"http" + redirect.substr(5), false},
      {to_upper_ascii(redirect), false},
      {"https://evil.example/?" + redirect, false},
  };
  for (const auto& [url, ends] : cases) {
    EXPECT_EQ(filter_sign_in_navigation(url), !ends) << url;
    forward_sign_in_message(url);
    const auto expected = ends ? std::vector<std::string>{url, url} : std::vector<std::string>{};
    EXPECT_EQ(delivered(recorder), expected) << url;
  }
}

}  // namespace
}  // namespace mirn
