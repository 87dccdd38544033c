/*
 * Checks the path of server output from raw reads to stored lines, and the small text rules around
 * it. The splitter turns pieces of any size into clean lines and hands each to a callback, while
 * the ring keeps a bounded history. The last test covers recognising a started server, tidying a
 * typed command and wording the exit line.
 */
#include "hosting/server_console.h"

#include "support/support.h"

namespace mirn {
namespace {

// Without finish() a last line that has no line feed would be lost, such as "two" in the second
// case below. The small limit of 64 bytes makes the cut of overlong lines easy to test.
std::vector<std::string> split_console(const std::vector<std::string_view>& pieces, std::size_t max_bytes = 64) {
  std::vector<std::string> lines;
  ConsoleLineSplitter splitter([&lines](std::string line) { lines.push_back(std::move(line)); }, max_bytes);
  for (const auto piece : pieces) splitter.feed(piece);
  splitter.finish();
  return lines;
}

TEST(ConsoleLineSplitter, CutsAtLineFeedsWhereverTheReadsEnd) {
  // Carriage returns before the line feed vanish even when a read ends between them, and empty
  // lines are kept. The last case has 66 characters, so 64 form one line and "XY" the next.
  const struct {
    std::vector<std::string_view> pieces;
    std::vector<std::string> lines;
  } cases[] = {
      {{"one\r\ntwo\n"}, {"one", "two"}},
      {{"on", "e\r", "\ntw", "o"}, {"one", "two"}},
      {{"\n\n"}, {"", ""}},
      {{"a\r\r\n"}, {"a"}},
      // A character split between two reads survives; broken bytes do not.
      {{"gr\xc3", "\xbc\xc3\x9f\n"}, {"gr\u00fc\u00df"}},
      {{"bad \xff\xc3 end\r\n"}, {"bad \ufffd\ufffd end"}},
      {{std::string_view("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdefXY\n")},
       {"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", "XY"}},
  };
  for (const auto& [pieces, lines] : cases) EXPECT_EQ(split_console(pieces), lines) << pieces.front();
}

TEST(ConsoleRing, KeepsTheNewestLinesOldestFirst) {
  ConsoleRing ring;
  // One line more than the ring holds pushes out exactly the oldest, "1".
  for (int i = 1; i <= 601; ++i) ring.push(std::to_string(i));
  ASSERT_EQ(ring.lines().size(), 600U);
  EXPECT_EQ(ring.lines().front(), "2");
  EXPECT_EQ(ring.lines().back(), "601");
}

TEST(ServerConsole, KnowsTheReadyLineCommandsAndExitLines) {
  EXPECT_TRUE(is_server_ready_line("[12:00:00] [Server thread/INFO]: Done (12.345s)! For help, type \"help\""));
  EXPECT_FALSE(is_server_ready_line("Done (12.345s)!"));
  EXPECT_FALSE(is_server_ready_line("For help, type \"help\""));

  // Slashes that touch at the start go together, then blanks are trimmed. In " / / x " a blank
  // ends the first run, so the second slash stays.
  for (const auto& [typed, sent] : std::vector<std::pair<std::string, std::string>>{
           {"/say hi", "say hi"}, {"  /  ", ""}, {"//stop", "stop"}, {" / / x ", "/ x"}, {"list", "list"}})
    EXPECT_EQ(server_command_text(typed), sent) << typed;

  EXPECT_EQ(server_exit_line(0), "[Launcher] Server stopped");
  EXPECT_EQ(server_exit_line(3), "[Launcher] Server stopped: exit status 3");
  // The unsigned code is shown as a signed 32-bit number: 3221225477 - 4294967296 = -1073741819.
  EXPECT_EQ(server_exit_line(0xC0000005), "[Launcher] Server stopped: exit status -1073741819");
}

}  // namespace
}  // namespace mirn
