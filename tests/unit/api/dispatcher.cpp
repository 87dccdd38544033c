#include "api/dispatcher.h"

#include "support/support.h"

namespace mirn {
namespace {

TEST(Dispatcher, FindsExactNamesOnly) {
  struct Case {
    std::string_view method;
    std::string_view args;
    std::string_view outcome;  ///< The reply as JSON, or the error text.
  };
  for (const auto& [method, args, outcome] : std::to_array<Case>({
           {"uiReady", "null", "null"},
           {"openUrl", R"(["http://example.com"])", "only https links"},
           {"openUrl", "[]", "only https links"},
           {"UiReady", "null", R"("UiReady" is not available in this launcher yet)"},
           {"uiReady ", "null", R"("uiReady " is not available in this launcher yet)"},
           {"Stats", "null", R"("Stats" is not available in this launcher yet)"},
           {"aMethodOf22BytesLong__", "null", R"("aMethodOf22BytesLong__" is not available in this launcher yet)"},
           {"", "null", R"("" is not available in this launcher yet)"},
       })) {
    SCOPED_TRACE(method);
    const auto reply = dispatch_request(method, Arguments(json(args)));
    EXPECT_EQ(reply ? to_json_text(*reply) : error_of(reply), outcome);
  }
}

TEST(Dispatcher, GivesTheLaneOfARequest) {
  struct Case {
    std::string_view method;
    std::string_view args;
    std::string_view lane;
  };
  for (const auto& [method, args, lane] : std::to_array<Case>({
           // Everything that answers with the state shares one lane, so the last reply holds the last change.
           {"setExtra", R"(["resH", 1080])", "settings"},
           {"renameProfile", R"(["a", "b"])", "settings"},
           {"selectAccount", R"(["u"])", "settings"},
           {"setModEnabled", R"(["pvp", "x.jar", "", true])", "mods\npvp"},
           {"setModEnabled", R"(["survival", "x.jar", "", true])", "mods\nsurvival"},
           // The chat's actions on one person, or on one conversation's reading, keep their order; the rest are apart.
           {"chat", R"(["block", {"name": "Ann"}])", "chat\npeople"},
           {"chat", R"(["unblock", {"name": "Ann"}])", "chat\npeople"},
           {"chat", R"(["friends/remove", {"name": "Ann"}])", "chat\npeople"},
           {"chat", R"(["unread", {"conv": "c"}])", "chat\nreading"},
           {"chat", R"(["read", {"conv": "c"}])", "chat\nreading"},
           {"chat", R"(["send", {"to": "Ann"}])", "chat\nsend"},
           {"state", "null", ""},
           {"launch", "null", ""},
           {"noSuchMethod", "null", ""},
       })) {
    EXPECT_EQ(request_lane(method, Arguments(json(args))), lane) << method;
  }
}

}  // namespace
}  // namespace mirn
