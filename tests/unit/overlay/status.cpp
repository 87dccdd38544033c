/*
 * Checks how sync replies become overlay notes and how one cursor carries the position between
 * them. A request body is built from the cursor, a reply is read against it, and reading moves the
 * cursor, so later expectations in a test build on earlier replies. The server status line is
 * tested on its own, without a cursor.
 */
#include "overlay/status.h"

#include "community/server_ping.h"

#include "support/support.h"

namespace mirn {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

Json message(std::int64_t id, std::string_view from, std::string_view text) {
  return {{"id", id}, {"from", {{"name", from}}}, {"text", text}};
}

TEST(OverlayStatus, NamesThePlayersOnlineOrOffline) {
  EXPECT_EQ(server_status_line({.online = true, .players = 12}), "Quarlix \u00b7 12 online");
  EXPECT_EQ(server_status_line({.online = false, .players = 12}), "Quarlix \u00b7 offline");
}

TEST(OverlaySync, FirstSyncOnlyLearnsWhereThingsStand) {
  SyncCursor cursor;
  EXPECT_EQ(sync_request_body(cursor), json(R"({"client":"app","booted":false,"afterMsg":0,"afterEvent":0})"));
  // An unbooted cursor ends at lastMsg 9, although the message has id 5, and remembers Sam as
  // online without giving a note.
  const Json first = {{"messages", {message(5, "Alex", "old")}},
                      {"lastMsg", 9},
                      {"lastEvent", 3},
                      {"friends", {{{"name", "Sam"}, {"online", true}}}}};
  EXPECT_THAT(read_sync_reply(cursor, first, "Me"), IsEmpty());
  EXPECT_EQ(sync_request_body(cursor), json(R"({"client":"app","booted":true,"afterMsg":9,"afterEvent":3})"));

  // Message 11 is dropped as the reader's own, since "mE" matches "Me" whatever the case. Message
  // 12 has no sender and gives no note, yet still moves the cursor to 12.
  const Json next = {{"messages",
                      {message(10, "Alex", "gg [img:a1b2c3] [img:XYZ]"),
                       message(11, "mE", "mine"),
                       {{"id", 12}, {"text", "no sender"}}}},
                     {"friends", {{{"name", "Sam"}, {"online", true}}, {{"name", "Kim"}, {"online", true}}}}};
  EXPECT_THAT(read_sync_reply(cursor, next, "Me"), ElementsAre("Alex: gg [picture] [img:XYZ]", "Kim is now online"));
  EXPECT_EQ(cursor.after_message, 12);
}

TEST(OverlaySync, KeepsTheLastThreeNotesAndNoticesFriendsComingBack) {
  SyncCursor cursor{.booted = true};
  Json five = {{"messages", Json::array()}};
  for (int i = 1; i <= 5; ++i) five["messages"].push_back(message(i, "Alex", std::to_string(i)));
  EXPECT_THAT(read_sync_reply(cursor, five, "Me"), ElementsAre("Alex: 3", "Alex: 4", "Alex: 5"));

  const auto friends = [](bool online) { return Json{{"friends", {{{"name", "Sam"}, {"online", online}}}}}; };
  EXPECT_THAT(read_sync_reply(cursor, friends(true), "Me"), ElementsAre("Sam is now online"));
  EXPECT_THAT(read_sync_reply(cursor, friends(true), "Me"), IsEmpty());
  // Gives no note but forgets that Sam was online; otherwise the next reply would be silent too.
  EXPECT_THAT(read_sync_reply(cursor, friends(false), "Me"), IsEmpty());
  EXPECT_THAT(read_sync_reply(cursor, friends(true), "Me"), ElementsAre("Sam is now online"));
}

TEST(OverlaySync, OddRepliesMoveNothingBackward) {
  SyncCursor cursor{.after_message = 7};
  EXPECT_THAT(read_sync_reply(cursor, json(R"("not an object")"), "Me"), IsEmpty());
  EXPECT_TRUE(cursor.booted) << "a successful request boots even without members";
  // Id -4 still gives a note but cannot pull the cursor below 7, and lastMsg does not count as a
  // string.
  const auto odd = json(R"({"messages":[{"id":-4,"from":{"name":"A"},"text":"x"},{"id":2.5},"m"],"lastMsg":"9"})");
  EXPECT_THAT(read_sync_reply(cursor, odd, "Me"), ElementsAre("A: x"));
  EXPECT_EQ(cursor.after_message, 7);
}

}  // namespace
}  // namespace mirn
