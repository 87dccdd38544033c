#include "launch/game_options.h"

#include "support/support.h"

namespace mirn {
namespace {

TEST(GameOptions, MergeKeepsTheFileAndWritesEachOptionOnce) {
  struct Case {
    std::string_view file;
    std::string_view options;
    std::string_view merged;
  };
  for (const auto& [file, options, merged] : std::to_array<Case>({
           {"", "{}", "\n"},
           {"", R"({"renderDistance":10,"ao":true})", "renderDistance:10\nao:true\n"},
           {"a:1\r\nb:2", R"({"b":3,"c":"x\ny"})", "a:1\nb:3\nc:xy\n"},
           // A key on two lines gets the value on both and is not appended.
           {"fov:1\nx:2\nfov:3\n", R"({"fov":0.75})", "fov:0.75\nx:2\nfov:0.75\n"},
           {"fov\n", R"({"fov":0.75})", "fov:0.75\n"},
           {"FOV:1\n", R"({"fov":0.75})", "FOV:1\nfov:0.75\n"},
           // The value after the first ':' is not parsed; blank and odd lines stay where they are.
           {"key:a:b\n\n# note\nmid\rline\n", R"({"key":"c"})", "key:c\n\n# note\nmid\rline\n"},
           {"", R"({"list":[1, 2],"obj":{"a" : null},"s":"\r\n"})", "list:[1,2]\nobj:{\"a\":null}\ns:\n"},
       })) {
    EXPECT_EQ(merge_options(file, json(options)), merged) << file << " + " << options;
  }
}

TEST(GameOptions, AKeyThatCouldAddALineIsNeverAppendedButStillReplacesItsOwnLine) {
  const auto options = json(R"({"a b":1,"x:y":2,"k-1":3,"":4,"ü":5,"\nlastServer":6,"ok.key_2":7})");
  EXPECT_EQ(merge_options("", options), "ok.key_2:7\n");
  EXPECT_EQ(merge_options("a b:0\nk-1:0\n", options), "a b:1\nk-1:3\nok.key_2:7\n");
}

}  // namespace
}  // namespace mirn
