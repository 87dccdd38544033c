/*
 * Checks how the interface's saved state is filtered and written, through the "uiStateSave"
 * request and through save_ui_state directly. Each save replaces the whole file with the entries
 * that pass the filter, so nothing from an earlier save is merged in. The last test lets many
 * savers and one reader work at once and expects complete JSON at each successful read.
 */
#include "config/ui_state.h"

#include "api/dispatcher.h"
#include "core/files.h"
#include "core/threads.h"
#include "support/support.h"

namespace mirn {
namespace {

using UiState = TempFolderTest;

TEST_F(UiState, KeepsOnlyTheLaunchersOwnTextEntriesInTheirOrder) {
  // The limit for a value is 65,536 bytes: this one is kept and one byte more is dropped. The euro
  // signs below show that bytes count and not characters, as 30,000 of them take 90,000 bytes.
  const auto big = std::string(65'536, 'x');
  auto state = json(R"({
    "quarlix-setup": "done", "mirn.splash": "1", "mirn.splash2": "a", "mirn": "b", "quarlix": "c",
    "Mirn.page": "d", "quarlix.x": "e", "other.key": "f", "mirn.n": 5, "mirn.o": {"a": "b"}, "mirn.null": null,
    "mirn.a": "first seen last"
  })");
  state["mirn.big"] = big;
  state["mirn.bigger"] = big + "x";
  state["mirn.wide"] = [] {
    std::string text;
    for (int index = 0; index < 30'000; ++index) text += "\u20ac";
    return text;
  }();

  EXPECT_EQ(must(dispatch_request("uiStateSave", Arguments(Json::array({state})))), true);
  const auto saved = must(read_file(ui_state_path()));
  // Compares the exact text, which pins the order too: "mirn.a" stays behind "quarlix.x" as in the
  // input. "mirn.splash" is dropped although its prefix fits, while "mirn.splash2" stays.
  EXPECT_EQ(saved, fmt::format(R"({{"quarlix-setup":"done","mirn.splash2":"a","quarlix.x":"e",)"
                               R"("mirn.a":"first seen last","mirn.big":"{}"}})",
                               big));
  EXPECT_FALSE(path_exists(ui_state_path().with_suffix(".tmp")));

  must(save_ui_state(json(R"({"mirn.a": "only"})")));
  EXPECT_EQ(must(read_file(ui_state_path())), R"({"mirn.a":"only"})");
  must(save_ui_state(Json::object()));
  EXPECT_EQ(must(read_file(ui_state_path())), "{}");
}

TEST_F(UiState, Errors) {
  for (const auto* value : {"[]", "\"mirn.a\"", "null"}) {
    EXPECT_EQ(error_of(save_ui_state(json(value))), "ui state: object expected") << value;
  }
  EXPECT_EQ(error_of(dispatch_request("uiStateSave", Arguments(Json()))), "missing ui state");
  // A folder in the place of the temporary file makes the write fail, and the error must still
  // carry the prefix.
  must(create_directories(ui_state_path().with_suffix(".tmp")));
  EXPECT_THAT(error_of(save_ui_state(Json::object())), testing::StartsWith("ui state: "));
}

TEST_F(UiState, OverlappingSavesNeverPublishATornFile) {
  std::atomic<bool> saving = true;
  auto reader = must(start_thread([&] {
    while (saving) {
      const auto text = read_file(ui_state_path());
      // A failed read is skipped, since the file may not exist before the first save. Text that
      // was read must parse.
      if (!text) continue;
      EXPECT_TRUE(parse_json(*text).has_value()) << text->substr(0, 40);
    }
  }));
  {
    // The threads are joined when this vector leaves its block, so the flag is cleared only after
    // the last save.
    std::vector<std::jthread> savers;
    for (int index = 0; index < 16; ++index) {
      savers.push_back(must(start_thread([index] {
        Json state = Json::object();
        state["mirn.value"] = std::string(60'000, static_cast<char>('a' + index));
        for (int round = 0; round < 5; ++round) must(save_ui_state(state));
      })));
    }
  }
  saving = false;
  reader.join();
  // Which letter wins is left open by the timing; the length alone shows that one whole value
  // arrived.
  EXPECT_EQ(text_at(must(read_json_file(ui_state_path())), "mirn.value").size(), 60'000);
}

}  // namespace
}  // namespace mirn
