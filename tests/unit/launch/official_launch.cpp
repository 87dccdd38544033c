/*
 * Pins down how a profile becomes an entry in the official launcher's launcher_profiles.json. The
 * tests build on each other: with_official_entry is first checked on JSON in memory, then
 * write_official_profile is run on real files in a temporary folder. One sample entry and its
 * expected JSON text serve both halves, so a change to the entry's keys or their order shows up in
 * each.
 */
#include "launch/official_launch.h"

#include "core/files.h"
#include "support/support.h"

namespace mirn {
namespace {

// The icon holds raw bytes, not a data URL: "png" comes out as the base64 text cG5n in kNewEntry.
const OfficialEntry kEntry{
    .name = "Welt",
    .version_id = "1.21.11",
    .game_dir = "C:\\game",
    .now = "2026-12-29T01:02:03Z",
    .java_args = "-Xmx2048M -XX:+UseG1GC",
    .icon = "png",
};

// The key order is part of the expectation. "created" and "lastUsed" both come from .now, as the
// entry is new. The first piece needs the j delimiter because the name ends in )" and would close
// a plain raw string.
constexpr std::string_view kNewEntry =
    R"j({"created":"2026-12-29T01:02:03Z","name":"Welt (Quarlix)","type":"custom","lastVersionId":"1.21.11",)j"
    R"("gameDir":"C:\\game","lastUsed":"2026-12-29T01:02:03Z","javaArgs":"-Xmx2048M -XX:+UseG1GC",)"
    R"("icon":"data:image/png;base64,cG5n"})";

// The results are compared as text, so a moved key fails the test as surely as a changed value.
TEST(OfficialLaunch, TheEntryIsWrittenAndEverythingElseKeepsItsValueAndPlace) {
  struct Case {
    std::string_view document;
    std::string written;
  };
  const auto fresh = fmt::format(R"({{"profiles":{{"quarlix-w":{}}}}})", kNewEntry);
  // A document or a "profiles" value that is not an object gives way to a new object. An entry
  // that is not an object, such as "odd", is replaced where it stands, between its neighbours.
  for (
      const auto& [document, written] : std::to_array<Case>({
          {"{}", fresh},
          {"[]", fresh},
          {R"({"profiles":[]})", fresh},
          {R"({"a":1,"profiles":{"z":{"name":"x"},"quarlix-w":"odd"},"b":2})",
           fmt::format(R"({{"a":1,"profiles":{{"z":{{"name":"x"}},"quarlix-w":{}}},"b":2}})", kNewEntry)},
          {R"({"version":3})", fmt::format(R"({{"version":3,"profiles":{{"quarlix-w":{}}}}})", kNewEntry)},
          // An entry of ours from before keeps its creation and any key that we do not write, in their places.
          {R"({"profiles":{"quarlix-w":{"resolution":{"width":800},"javaArgs":"old","created":"2020-01-01T00:00:00Z"}}})",
           R"({"profiles":{"quarlix-w":{"resolution":{"width":800},"javaArgs":"-Xmx2048M -XX:+UseG1GC",)"
           R"j("created":"2020-01-01T00:00:00Z","name":"Welt (Quarlix)","type":"custom","lastVersionId":"1.21.11",)j"
           R"("gameDir":"C:\\game","lastUsed":"2026-12-29T01:02:03Z","icon":"data:image/png;base64,cG5n"}}})"},
      })) {
    EXPECT_EQ(to_json_text(with_official_entry(json(document), "quarlix-w", kEntry)), written) << document;
  }
}

TEST(OfficialLaunch, WithoutAnIconTheEntryKeepsItsOwn) {
  auto entry = kEntry;
  entry.icon.clear();
  const auto written = with_official_entry(json(R"({"profiles":{"k":{"icon":"Grass"}}})"), "k", entry);
  // The value is turned into JSON text, hence the quotes inside the expected string.
  EXPECT_EQ(to_json_text(written["profiles"]["k"]["icon"]), R"("Grass")");
  // With no icon given and none there before, the key is left out instead of being written empty.
  EXPECT_FALSE(with_official_entry(Json::object(), "k", entry)["profiles"]["k"].contains("icon"));
}

TEST(OfficialLaunch, KeyJavaArgumentsAndTime) {
  EXPECT_EQ(official_entry_key("my-pack-2"), "quarlix-my-pack-2");
  // The space, the slash and the ü each become one underscore, although ü takes two bytes in
  // UTF-8.
  EXPECT_EQ(official_entry_key("Mein Pack/ü"), "quarlix-Mein_Pack__");
  for (const auto& [memory, own, args] : std::to_array<std::tuple<std::int64_t, std::string_view, std::string_view>>({
           {4096, "", "-Xmx4096M -XX:+UseG1GC"},
           {2048, "  -Dx=1 -Dy=2 ", "-Xmx2048M -XX:+UseG1GC -Dx=1 -Dy=2"},
           // A collector of the player's own: a second would stop Java.
           {2048, "-XX:+UseZGC -Dx=1", "-Xmx2048M -XX:+UseZGC -Dx=1"},
       })) {
    EXPECT_EQ(official_java_args(memory, own), args) << own;
  }
  // The time is in milliseconds and the last 999 are cut off, not rounded up. A time before 1970
  // is raised to the epoch.
  EXPECT_EQ(iso_time_text(1'798'506'123'999), "2026-12-29T01:02:03Z");
  EXPECT_EQ(iso_time_text(-5000), "1970-01-01T00:00:00Z");
}

class OfficialProfileFile : public TempFolderTest {
 protected:
  Path file() const { return folder / ".minecraft" / "launcher_profiles.json"; }
  Path backup() const { return folder / ".minecraft" / "launcher_profiles.json.quarlix-backup"; }
};

TEST_F(OfficialProfileFile, ANewFileGetsOnlyOurEntryAndNoBackup) {
  must(write_official_profile(folder / ".minecraft", "quarlix-w", kEntry));
  EXPECT_EQ(must(read_file(file())),
            to_pretty_json_text(json(fmt::format(R"({{"profiles":{{"quarlix-w":{}}}}})", kNewEntry))));
  EXPECT_FALSE(path_exists(backup()));
}

TEST_F(OfficialProfileFile, TheBackupHoldsTheBytesReadAndABrokenFileIsLeftAlone) {
  // An empty list is valid JSON of the wrong shape, so the write goes ahead and the backup keeps
  // those two bytes.
  must(write_file(file(), "[]"));
  must(write_official_profile(folder / ".minecraft", "quarlix-w", kEntry));
  EXPECT_EQ(must(read_file(backup())), "[]");

  must(write_file(file(), "{\"profiles\": {"));
  const auto broken = write_official_profile(folder / ".minecraft", "quarlix-w", kEntry);
  // The parser's own message follows the prefix, so only the start is compared.
  EXPECT_THAT(error_of(broken),
              testing::StartsWith("launcher profile: launcher_profiles.json is broken, not touching it: "));
  EXPECT_EQ(must(read_file(file())), "{\"profiles\": {");
  // The refused write must not have put the broken bytes over the earlier backup.
  EXPECT_EQ(must(read_file(backup())), "[]");
}

TEST_F(OfficialProfileFile, AFileThatCannotBeReadIsNotReplaced) {
  // A folder in the file's place reads with an error other than "not found".
  must(create_directories(file()));
  const auto refused = write_official_profile(folder / ".minecraft", "quarlix-w", kEntry);
  EXPECT_THAT(error_of(refused), testing::StartsWith("launcher profile: "));
  EXPECT_TRUE(is_directory(file()));
}

}  // namespace
}  // namespace mirn
