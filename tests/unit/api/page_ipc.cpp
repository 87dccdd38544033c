#include "api/page_ipc.h"

#include <stdexcept>

#include "support/page.h"
#include "support/support.h"

namespace mirn {
namespace {

constexpr std::uint16_t kPort = 47629;

TEST(ReadIpcCall, ReadsObjectsAndArrays) {
  struct Case {
    std::string_view text;
    std::int64_t id;
    std::string_view method;
    std::string_view args;
  };
  for (const auto& [text, id, method, args] : std::to_array<Case>({
           {R"({"id":1,"method":"state","args":null})", 1, "state", "null"},
           {R"({"id":0,"method":"uiReady"})", 0, "uiReady", "null"},
           {R"(  {"method":"a","extra":{"x":[1]},"id":-7,"args":[1,"b"]} )", -7, "a", R"([1,"b"])"},
           {R"([9223372036854775807,"m"])", 9223372036854775807, "m", "null"},
           {R"([-9223372036854775808,"m",{"k":1}])", std::numeric_limits<std::int64_t>::min(), "m", R"({"k":1})"},
       })) {
    SCOPED_TRACE(text);
    const auto call = must(read_ipc_call(text));
    EXPECT_EQ(call.id, id);
    EXPECT_EQ(call.method, method);
    EXPECT_EQ(call.args, json(args));
  }
}

TEST(ReadIpcCall, RefusesWhatIsNoRequest) {
  for (const auto text : {
           "",
           "{}",
           "[]",
           "null",
           "5",
           R"("state")",
           R"({"id":1})",
           R"({"method":"state"})",
           R"({"id":1.5,"method":"m"})",
           R"({"id":1e2,"method":"m"})",
           R"({"id":"1","method":"m"})",
           R"({"id":9223372036854775808,"method":"m"})",
           R"({"id":1,"method":5})",
           R"({"id":1,"method":"a","method":"b"})",
           R"({"id":1,"id":2,"method":"m"})",
           R"({"id":1,"method":"m","args":1,"args":2})",
           R"({"id":1,"method":"m"} x)",
           R"({"id":1,"method":"m"}{})",
           R"([1])",
           R"([1,"m",null,4])",
           R"({"id":1,"method":"m","x":[})",
       }) {
    EXPECT_FALSE(read_ipc_call(text)) << text;
  }
}

TEST(Arguments, TurnArgsIntoAList) {
  struct Case {
    std::string_view args;
    std::string_view list;
  };
  for (const auto& [args, list] : std::to_array<Case>({
           {"null", "[]"},
           {"5", "[5]"},
           {R"({"a":1})", R"([{"a":1}])"},
           {"[[1,2]]", "[[1,2]]"},
           {R"([1,"x",null])", R"([1,"x",null])"},
       })) {
    const Arguments arguments(json(args));
    auto items = Json::array();
    for (std::size_t index = 0; index < arguments.size(); ++index) items.push_back(arguments.value(index));
    EXPECT_EQ(items, json(list)) << args;
  }
}

class PageIpcTest : public testing::Test {
 protected:
  PageIpcTest() { test_log_text(); }

  UiEventCapture ui;
};

TEST_F(PageIpcTest, TakesMessagesOnlyFromTheUiServersDocuments) {
  for (const auto url :
       {"http://127.0.0.1:47629", "http://127.0.0.1:47629/", "http://127.0.0.1:47629/index.html?x", "about:blank"}) {
    ui.clear();
    handle_page_ipc(kPort, url, R"({"id":41,"method":"uiReady"})");
    EXPECT_EQ(ui.reply(41), json(R"({"id":41,"ok":true,"data":null})")) << url;
  }
  for (const auto url :
       {"http://localhost:47629/index.html", "http://127.0.0.1:47631/index.html", "http://127.0.0.1:476290/",
        "https://127.0.0.1:47629/", "http://127.0.0.1:47629.evil.example/", "HTTP://127.0.0.1:47629/", ""}) {
    ui.clear();
    handle_page_ipc(kPort, url, R"({"id":42,"method":"uiReady"})");
    // A refused message starts nothing, so there is nothing to wait for.
    EXPECT_TRUE(ui.events().empty()) << url;
    EXPECT_THAT(test_log_text(), testing::HasSubstr(fmt::format(" ipc refused from {}\n", url)));
  }
}

TEST_F(PageIpcTest, DropsUnreadableMessagesSilently) {
  const auto log_before = test_log_text();
  for (const auto text :
       {"{}", "[]", R"({"id":1})", R"({"id":1.5,"method":"uiReady"})", R"({"id":"1","method":"uiReady"})",
        R"({"id":1,"method":"uiReady","method":"uiReady"})", R"({"id":1,"method":"uiReady"}])"}) {
    handle_page_ipc(kPort, "http://127.0.0.1:47629/index.html", text);
  }
  EXPECT_TRUE(ui.events().empty());
  EXPECT_EQ(test_log_text(), log_before);
}

TEST_F(PageIpcTest, UiReadyTellsTheWindowAndIsAnswered) {
  handle_page_ipc(kPort, "about:blank", R"({"id":0,"method":"uiReady"})");
  const auto events = ui.events();
  ASSERT_FALSE(events.empty());
  const auto* command = std::get_if<WindowCommand>(&events.front());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->name, "ready");
  EXPECT_EQ(command->number, 0);
  EXPECT_EQ(ui.reply(0), json(R"({"id":0,"ok":true,"data":null})"));
}

TEST_F(PageIpcTest, AnswersAnErrorWithItsDiagnosticAndLogsIt) {
  handle_page_ipc(kPort, "about:blank", R"({"id":-12,"method":"noSuchMethod","args":[1]})");
  const auto reply = ui.reply(-12);
  ASSERT_TRUE(reply);
  EXPECT_EQ((*reply)["ok"], false);
  EXPECT_EQ((*reply)["error"], R"("noSuchMethod" is not available in this launcher yet)");
  EXPECT_EQ((*reply)["diagnostic"]["code"], "unknown");
  EXPECT_EQ((*reply)["diagnostic"]["details"], (*reply)["error"]);
  EXPECT_THAT(test_log_text(),
              testing::HasSubstr(R"( rpc noSuchMethod: "noSuchMethod" is not available in this launcher yet)"));
}

TEST_F(PageIpcTest, RedactsTheErrorBeforeItIsRepliedOrLogged) {
  const IpcCall call{7, "sendMail", Json()};
  const auto reply = page_reply(call, fail("could not reach player@example.com with Bearer abcdefghijklmnop"));
  const auto error = as_text(reply["error"]);
  EXPECT_THAT(error, testing::Not(testing::HasSubstr("player@example.com")));
  EXPECT_THAT(error, testing::Not(testing::HasSubstr("abcdefghijklmnop")));
  EXPECT_THAT(test_log_text(), testing::HasSubstr(fmt::format(" rpc sendMail: {}\n", error)));
  EXPECT_THAT(test_log_text(), testing::Not(testing::HasSubstr("abcdefghijklmnop")));
  EXPECT_EQ(reply["diagnostic"]["details"], error);
  EXPECT_EQ(std::vector<std::string>({"id", "ok", "error", "diagnostic"}), [&] {
    std::vector<std::string> keys;
    for (const auto& [key, value] : reply.items()) keys.push_back(key);
    return keys;
  }());
}

TEST_F(PageIpcTest, AFailureInsideAHandlerIsAnInternalError) {
  ui.intercept = [](const UiEvent& event) {
    if (const auto* command = std::get_if<WindowCommand>(&event); command && command->name == "explode") {
      throw std::runtime_error("the window is gone");
    }
  };
  handle_page_ipc(kPort, "about:blank", R"({"id":5,"method":"window","args":["explode",0]})");
  const auto reply = ui.reply(5);
  ASSERT_TRUE(reply);
  EXPECT_EQ((*reply)["error"], "internal error");
  EXPECT_TRUE((*reply)["diagnostic"].is_object());
  EXPECT_THAT(test_log_text(), testing::HasSubstr(" rpc window: internal error\n"));
}

}  // namespace
}  // namespace mirn
