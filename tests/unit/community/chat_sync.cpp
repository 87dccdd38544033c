#include "community/chat_sync.h"

#include "community/backend.h"
#include "support/support.h"

namespace mirn {
namespace {

class ChatCursorsTest : public TempFolderTest {
 protected:
  ChatCursorsTest() { reset_chat_cursors(); }
  ~ChatCursorsTest() override { reset_chat_cursors(); }
};

TEST_F(ChatCursorsTest, RiseOnlyAndStartOverAfterALogout) {
  EXPECT_EQ(chat_sync_body(), json(R"({"client":"app","booted":false,"afterMsg":0,"afterEvent":0})"));
  struct Case {
    const char* reply;
    std::int64_t after_msg;
    std::int64_t after_event;
  };
  for (const auto& [reply, after_msg, after_event] : std::to_array<Case>({
           {R"({"lastMsg":50,"lastEvent":3})", 50, 3},
           {R"({"lastMsg":40,"lastEvent":1})", 50, 3},
           {R"({"lastMsg":50,"messages":[{"id":57},{"id":"99"},7,{"id":12.9}]})", 57, 3},
           {R"({"lastMsg":"80","lastEvent":null,"messages":{"id":90}})", 57, 3},
           {R"([{"id":100}])", 57, 3},
           {R"({"lastEvent":60.7})", 57, 60},
           {R"({"lastMsg":1e30,"lastEvent":-1e30})", INT64_MAX, 60},
       })) {
    raise_chat_cursors(json(reply));
    const auto body = chat_sync_body();
    EXPECT_EQ(body["afterMsg"], after_msg) << reply;
    EXPECT_EQ(body["afterEvent"], after_event) << reply;
    EXPECT_EQ(body["booted"], true) << reply;
  }
  must(save_community_login(BackendLogin{"token", "uuid", "", 0, ""}));
  EXPECT_EQ(chat_sync_body()["booted"], true) << "a new login keeps the cursors";
  must(save_community_login(std::nullopt));
  EXPECT_EQ(chat_sync_body(), json(R"({"client":"app","booted":false,"afterMsg":0,"afterEvent":0})"));
}

TEST(ChatOfflineCopy, KeepsTheListsButNotWhatWasNew) {
  const auto reply = json(R"({"self":{"name":"Ada"},"messages":[1],"events":[2],"typing":[3],"friends":[]})");
  const auto copy = chat_offline_copy(reply);
  EXPECT_EQ(copy, json(R"({"self":{"name":"Ada"},"friends":[]})"));
  EXPECT_EQ(chat_offline_replay(copy, 1234),
            json(R"({"self":{"name":"Ada"},"friends":[],"offline":true,"savedAt":1234,"messages":[],"events":[]})"));
  EXPECT_EQ(chat_offline_copy(json("[1,2]")), json("[1,2]"));
  EXPECT_EQ(chat_offline_replay(json("[1,2]"), 5), json("[1,2]"));
}

TEST_F(ChatCursorsTest, RefusesUnknownActionsWithoutALogin) {
  EXPECT_EQ(error_of(chat_action("sendx", Json())), "unknown chat action \"sendx\"");
  EXPECT_EQ(error_of(chat_action("", Json())), "unknown chat action \"\"");
  EXPECT_EQ(error_of(chat_action("Send", json(R"({"text":"x"})"))), "unknown chat action \"Send\"");
  EXPECT_EQ(error_of(chat_action("send", json(R"({"text":"x"})"))), "not connected to the Quarlix chat");
}

}  // namespace
}  // namespace mirn
