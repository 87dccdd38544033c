#include "app/open_request_watcher.h"

#include "core/paths.h"
#include "platform/environment.h"
#include "support/support.h"
#include "support/ui_recorder.h"

namespace mirn {
namespace {

constexpr std::int64_t kNow = 1'800'000'000'000;

std::string event_text(std::string_view request) {
  const auto read = read_open_request(request, kNow);
  return read ? to_json_text(open_event(*read, "")) : "dropped";
}

TEST(OpenRequest, ReadsThePageTheAccountAndTheAction) {
  for (const auto& [request, event] : std::to_array<std::pair<std::string_view, std::string_view>>({
           {R"({"page":"shop"})", R"({"page":"shop","accountId":"","action":"","profile":""})"},
           {R"({"page":"accounts","action":"logout","accountId":"a-1","uuid":"u"})",
            R"({"page":"accounts","accountId":"a-1","action":"logout","profile":""})"},
           {R"({"page":"accounts","uuid":"u-2","action":"Switch"})",
            R"({"page":"accounts","accountId":"u-2","action":"","profile":""})"},
           {R"({"page":"accounts","accountId":42,"uuid":"u","action":"remove"})",
            R"({"page":"accounts","accountId":"","action":"","profile":""})"},
           {R"( {"page":"home","extra":[1]} )"
            "\r\n\t",
            R"({"page":"home","accountId":"","action":"","profile":""})"},
           {R"({"page":"Shop"})", "dropped"},
           {R"({"page":"settings"})", "dropped"},
           {R"({"page":5})", "dropped"},
           {R"({"action":"add"})", "dropped"},
           {R"(["shop"])", "dropped"},
           {"", "dropped"},
           {"{", "dropped"},
           {"\xEF\xBB\xBF{\"page\":\"shop\"}", "dropped"},
           {R"({"page":"shop"} x)", "dropped"},
       })) {
    EXPECT_EQ(event_text(request), event) << request;
  }
}

TEST(OpenRequest, DropsRequestsOlderThanTwoMinutes) {
  for (const auto& [created, kept] : std::to_array<std::pair<std::string, bool>>({
           {std::to_string(kNow - 121'000), false},
           {std::to_string(kNow - 119'000), true},
           {std::to_string(kNow + 60'000), true},
           {"1.5", true},
           {"-5", true},
           {"0", true},
           {"9223372036854775808", true},
           {"\"1\"", true},
       })) {
    EXPECT_EQ(read_open_request(fmt::format(R"({{"page":"chat","created":{}}})", created), kNow).has_value(), kept)
        << created;
  }
}

TEST(OpenRequest, PathsCompareWithOneSeparatorAndNoTrailingOnes) {
  EXPECT_EQ(normalize_path_separators("C:/Users/u//x/\\/"), "C:\\Users\\u\\\\x");
  EXPECT_EQ(normalize_path_separators("a\\B\\./.."), "a\\B\\.\\..");
}

TEST(OpenRequest, TheGameFolderNamesItsProfileInExactLetterCase) {
  platform::set_environment_variable("APPDATA", "C:\\Users\\u\\AppData\\Roaming");
  std::vector<Profile> profiles(3);
  profiles[0].id = "other";
  profiles[1].id = "abc";
  profiles[2].id = "abc";
  const auto game = "C:/Users/u/AppData/Roaming/.quarlix-launcher/instances/abc/";
  EXPECT_EQ(profile_for_game_folder(game, profiles), "abc");
  EXPECT_EQ(profile_for_game_folder("C:/Users/u/AppData/Roaming/.quarlix-launcher/instances/ABC", profiles), "");
  EXPECT_EQ(profile_for_game_folder("", profiles), "");
}

class OpenRequestFile : public TempFolderTest {
 protected:
  Path file() const { return data_dir() / "open-request.json"; }
  UiRecorder page;
};

TEST_F(OpenRequestFile, IsDeletedWhenReadWhatEverItHolds) {
  for (const auto text : {R"({"page":"wardrobe"})", R"({"page":"nowhere"})", "not json"}) {
    page.take();
    must(write_file(file(), text));
    poll_open_request();
    EXPECT_FALSE(path_exists(file())) << text;
    const auto scripts = page.take_scripts();
    EXPECT_EQ(scripts.size(), std::string_view(text) == R"({"page":"wardrobe"})" ? 1 : 0) << text;
  }
}

TEST_F(OpenRequestFile, TextThatIsNoUtf8StaysForTheModToReplace) {
  must(write_file(file(), "{\"page\":\"shop\xff\"}"));
  page.take();
  poll_open_request();
  EXPECT_TRUE(path_exists(file()));
  EXPECT_TRUE(page.take_scripts().empty());
}

}  // namespace
}  // namespace mirn
