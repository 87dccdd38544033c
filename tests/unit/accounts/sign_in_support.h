#pragma once

#include "accounts/account_store.h"
#include "accounts/microsoft_sign_in.h"
#include "core/deployment.h"
#include "core/threads.h"
#include "platform/clock.h"
#include "support/stand_ins.h"
#include "support/support.h"
#include "support/ui_recorder.h"

namespace mirn {

/// Calls a method of the Microsoft stand-ins' state.
inline Json microsoft(StandIns& services, std::string_view method, Json args = Json::array()) {
  return member(services.command({{"do", "call"}, {"service", "microsoft"}, {"method", method}, {"args", args}}),
                "result");
}

/// The `login` page event of one sign-in, played as the user `email` at the sign-in window; or as the window
/// delivering `instead`, when given. `after_stored` goes to the worker.
inline Json sign_in_as(StandIns& services, std::string_view email, std::optional<SignInResult> instead = {},
                       std::function<void()> after_stored = {}) {
  UiRecorder recorder;
  recorder.take();
  auto worker =
      must(start_thread([after_stored, token = begin_sign_in()] { sign_in_with_microsoft(token, after_stored); }));
  std::string url;
  std::vector<std::string> scripts;
  poll_until(
      [&] {
        for (auto& event : recorder.take()) {
          if (auto* open = std::get_if<OpenSignInWindow>(&event)) url = open->url;
          if (auto* run = std::get_if<RunScript>(&event)) scripts.push_back(run->script);
        }
        return !url.empty();
      },
      10s, 5ms);
  if (url.empty()) ADD_FAILURE() << "no sign-in window was asked for";
  deliver_sign_in_result(instead ? std::move(*instead)
                                 : SignInResult{as_text(microsoft(services, "authorize", {url, email}))});
  worker.join();
  for (auto& script : recorder.take_scripts()) scripts.push_back(script);
  for (const auto& script : scripts) {
    constexpr std::string_view kStart = R"("type":"login","data":)";
    if (const auto at = script.find(kStart); at != std::string::npos) {
      const auto data = script.substr(at + kStart.size());
      return json(data.substr(0, data.rfind("})")));
    }
  }
  ADD_FAILURE() << "no login event";
  return nullptr;
}

/// The active account. A sign-in that failed ends the test here, where reading the empty optional would crash it.
inline Account signed_in() {
  auto account = active_account();
  if (!account) throw std::runtime_error("no account is signed in");
  return std::move(*account);
}

/// Moves the one clock and puts it back at the end of the test, as other tests compare it with file times.
class ClockShift {
 public:
  ClockShift() = default;
  ClockShift(const ClockShift&) = delete;
  ClockShift& operator=(const ClockShift&) = delete;
  ~ClockShift() { advance_clock(-moved_); }

  void advance(Milliseconds duration) {
    moved_ += duration;
    advance_clock(duration);
  }

 private:
  Milliseconds moved_{0};
};

#define NEED_SIGN_IN_STAND_INS()                 \
  NEED_STAND_INS();                              \
  if (deployment_text("signInClientId").empty()) \
  GTEST_SKIP() << "the deployment was read before the stand-ins set theirs; run the accounts tests on their own"

}  // namespace mirn
