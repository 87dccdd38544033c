#include "api/page_ipc.h"

#include <future>
#include <mutex>
#include <stdexcept>

#include "platform/clock.h"
#include "support/support.h"
#include "support/ui_recorder.h"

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

/// Keeps what reaches the UI thread and finds the `rpc` replies in it.
class PageIpcTest : public testing::Test {
 protected:
  PageIpcTest() { recorder.take(); }

  std::vector<UiEvent> events() {
    for (auto& event : recorder.take()) seen.push_back(std::move(event));
    return seen;
  }

  std::vector<Json> replies() {
    constexpr std::string_view kPrefix = "window.__launcherEvent && window.__launcherEvent(";
    std::vector<Json> found;
    for (const auto& event : events()) {
      const auto* run = std::get_if<RunScript>(&event);
      if (!run || !run->script.starts_with(kPrefix)) continue;
      const auto page_event =
          json(std::string_view(run->script).substr(kPrefix.size()).substr(0, run->script.size() - kPrefix.size() - 1));
      if (page_event["type"] == "rpc") found.push_back(page_event["data"]);
    }
    return found;
  }

  /// Waits up to five seconds for the reply to that id.
  std::optional<Json> reply(std::int64_t id) {
    const auto start = steady_now();
    do {
      for (const auto& data : replies()) {
        if (data["id"] == id) return data;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (elapsed_since(start) < 5s);
    return std::nullopt;
  }

  UiRecorder recorder;
  std::vector<UiEvent> seen;
};

TEST_F(PageIpcTest, TakesMessagesOnlyFromTheUiServersDocuments) {
  for (const auto url :
       {"http://127.0.0.1:47629", "http://127.0.0.1:47629/", "http://127.0.0.1:47629/index.html?x", "about:blank"}) {
    seen.clear();
    handle_page_ipc(kPort, url, R"({"id":41,"method":"uiReady"})");
    EXPECT_EQ(reply(41), json(R"({"id":41,"ok":true,"data":null})")) << url;
  }
  for (const auto url :
       {"http://localhost:47629/index.html", "http://127.0.0.1:47631/index.html", "http://127.0.0.1:476290/",
        "https://127.0.0.1:47629/", "http://127.0.0.1:47629.evil.example/", "HTTP://127.0.0.1:47629/", ""}) {
    seen.clear();
    handle_page_ipc(kPort, url, R"({"id":42,"method":"uiReady"})");
    // A refused message starts nothing, so there is nothing to wait for.
    EXPECT_TRUE(events().empty()) << url;
  }
}

TEST_F(PageIpcTest, DropsUnreadableMessagesSilently) {
  for (const auto text :
       {"{}", "[]", R"({"id":1})", R"({"id":1.5,"method":"uiReady"})", R"({"id":"1","method":"uiReady"})",
        R"({"id":1,"method":"uiReady","method":"uiReady"})", R"({"id":1,"method":"uiReady"}])"}) {
    handle_page_ipc(kPort, "http://127.0.0.1:47629/index.html", text);
    EXPECT_TRUE(events().empty()) << text;
  }
}

TEST_F(PageIpcTest, UiReadyTellsTheWindowAndIsAnswered) {
  handle_page_ipc(kPort, "about:blank", R"({"id":0,"method":"uiReady"})");
  const auto sent = events();
  ASSERT_FALSE(sent.empty());
  const auto* command = std::get_if<WindowCommand>(&sent.front());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->name, "ready");
  EXPECT_EQ(command->number, 0);
  EXPECT_EQ(reply(0), json(R"({"id":0,"ok":true,"data":null})"));
}

TEST_F(PageIpcTest, AnswersAnErrorWithItsDiagnostic) {
  handle_page_ipc(kPort, "about:blank", R"({"id":-12,"method":"noSuchMethod","args":[1]})");
  const auto answer = reply(-12);
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["ok"], false);
  EXPECT_EQ((*answer)["error"], R"("noSuchMethod" is not available in this launcher yet)");
  EXPECT_EQ((*answer)["diagnostic"]["code"], "unknown");
  EXPECT_EQ((*answer)["diagnostic"]["details"], (*answer)["error"]);
}

TEST_F(PageIpcTest, RedactsTheErrorBeforeItIsReplied) {
  const IpcCall call{7, "sendMail", Json()};
  const auto answer = page_reply(call, fail("could not reach player@example.com with Bearer abcdefghijklmnop"));
  const auto error = as_text(answer["error"]);
  EXPECT_THAT(error, testing::Not(testing::HasSubstr("player@example.com")));
  EXPECT_THAT(error, testing::Not(testing::HasSubstr("abcdefghijklmnop")));
  EXPECT_EQ(answer["diagnostic"]["details"], error);
  std::vector<std::string> keys;
  for (const auto& [key, value] : answer.items()) keys.push_back(key);
  EXPECT_EQ(keys, std::vector<std::string>({"id", "ok", "error", "diagnostic"}));
}

// Lane "a" holds back its first request until released; "b" is another lane and "c" has none.
struct HeldLane {
  static inline std::promise<void> release;
  static inline std::mutex mutex;
  static inline std::vector<std::string> ran;

  static Reply dispatch(std::string_view method, const Arguments& arguments) {
    const auto name = fmt::format("{}{}", method, as_integer(arguments.value(0)));
    if (name == "a1") release.get_future().wait();
    const std::scoped_lock lock(mutex);
    ran.push_back(name);
    return Json(name);
  }

  static std::string lane(std::string_view method, const Arguments& /*arguments*/) {
    return method == "c" ? "" : fmt::format("test-{}", method);
  }
};

TEST_F(PageIpcTest, ARequestWaitsForTheEarlierOnesOfItsLaneAlone) {
  const auto send = [](std::int64_t id, std::string_view method, int number) {
    ASSERT_TRUE(start_page_request(IpcCall{id, std::string(method), json(fmt::format("[{}]", number))},
                                   HeldLane::dispatch, HeldLane::lane));
  };
  send(1, "a", 1);
  send(2, "a", 2);
  send(3, "b", 1);
  send(4, "c", 1);
  // Another lane and no lane go by while the first of "a" is held.
  EXPECT_TRUE(reply(3));
  EXPECT_TRUE(reply(4));
  HeldLane::release.set_value();
  ASSERT_TRUE(reply(2));
  std::vector<std::int64_t> order;
  for (const auto& data : replies()) order.push_back(as_integer(data["id"]));
  std::erase_if(order, [](std::int64_t id) { return id > 2; });
  EXPECT_EQ(order, std::vector<std::int64_t>({1, 2}));
  const std::scoped_lock lock(HeldLane::mutex);
  std::erase_if(HeldLane::ran, [](const std::string& name) { return !name.starts_with('a'); });
  EXPECT_EQ(HeldLane::ran, std::vector<std::string>({"a1", "a2"}));
}

TEST_F(PageIpcTest, AFailureInsideAHandlerIsAnInternalError) {
  const auto broken = [](std::string_view, const Arguments&) -> Reply { throw std::runtime_error("lost state"); };
  run_page_request(IpcCall{5, "window", Json()}, broken);
  const auto answer = reply(5);
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["error"], "internal error");
  EXPECT_TRUE((*answer)["diagnostic"].is_object());
}

}  // namespace
}  // namespace mirn
