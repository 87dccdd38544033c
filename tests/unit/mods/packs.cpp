/*
 * Checks the rules applied to mod packs: which archive paths and download addresses are accepted,
 * which entries are skipped, and how file names, versions and Base64 text are treated. These
 * checks are plain comparisons of input and expected result and touch no file. The two archive
 * tests write a zip into a temporary folder, open it and run the extraction of a subtree or the
 * import of an instance on it.
 */
#include "base/encoding.h"
#include "base/text.h"
#include "core/files.h"
#include "mods/foreign_packs.h"
#include "mods/mod_files.h"
#include "mods/pack_archive.h"
#include "mods/pack_export.h"
#include "support/support.h"
#include "support/zip_fixture.h"

namespace mirn {
namespace {

TEST(SafeArchivePath, StaysBelowItsFolder) {
  // A null pointer marks a path that must be refused. Going back is fine while it stays inside, as
  // in config/../options.txt, but a/../../x leaves the root, and a/.. resolves to nothing, which
  // is refused too. Backslashes count as separators. Colons, device names such as CON, and names
  // ending in a dot or blank are refused without regard to the system the test runs on.
  const std::pair<const char*, const char*> cases[] = {
      {"config/../options.txt", "options.txt"},
      {"/mods//a.jar", "mods/a.jar"},
      {"mods\\b.jar", "mods/b.jar"},
      {"./a/./b", "a/b"},
      {"../../evil.txt", nullptr},
      {"a/../../x", nullptr},
      {"C:/x", nullptr},
      {"a/b:c", nullptr},
      {"mods/CON", nullptr},
      {"mods/aux.jar", nullptr},
      {"mods/trailing. ", nullptr},
      {"a/..", nullptr},
      {"", nullptr},
      {"///", nullptr},
  };
  for (const auto& [entry, expected] : cases) {
    const auto path = safe_archive_path(entry);
    if (expected) {
      // Ends the test on failure, because the next line reads through the optional.
      ASSERT_TRUE(path.has_value()) << entry;
      EXPECT_EQ(path->text(), expected) << entry;
    } else {
      EXPECT_FALSE(path.has_value()) << entry;
    }
  }
}

TEST(PackEntrySkipped, KeepsLoginsAndBookkeepingOut) {
  // Words such as token count in the file's own name and not in its folders:
  // config/token-cache/a.json is kept, config\\tokens.json is not. Upper and lower case make no
  // difference, as x.TMP shows.
  const std::pair<const char*, bool> cases[] = {
      {"config/sodium-options.json", false},
      {"mods/.duplicates/lithium.jar", false},
      {"config/quarlixclient-modules.json", true},
      {"mods/Quarlix-Client-1_4.jar", true},
      {"resourcepacks/.mirn-projects.json", true},
      {"mods/launcher.lock", true},
      {"config/foo.part", true},
      {"config/x.TMP", true},
      {"config/MyCredentials.txt", true},
      {"config/token-cache/a.json", false},
      {"config\\tokens.json", true},
      {"config/quarlix-backend.json", true},
      {".quarlix-launcher-mods.json", true},
      {".mirn-mods-sync.json", true},
      {"mirn/instant-replay-save.json", true},
      {"config/mirn/settings.json", false},
  };
  for (const auto& [path, skipped] : cases) EXPECT_EQ(pack_entry_skipped(path), skipped) << path;
}

TEST(PackFileName, OneUnderscorePerCharacter) {
  // Neighbouring characters are not merged: the blank and the bracket give two underscores. In the
  // next case ü, two bytes long, gives only one.
  EXPECT_EQ(pack_file_name("Sodium Extra (1).jar"), "Sodium_Extra__1_.jar");
  EXPECT_EQ(pack_file_name("Grüne Welt+.zip"), "Gr_ne_Welt+.zip");
}

TEST(CurseforgeFileName, FromTheLastAddress) {
  // The query is cut off and %20 is decoded to a blank, which then becomes an underscore.
  EXPECT_EQ(curseforge_file_name("https://edge.test/files/1/my%20mod.jar?x=1", 5, 6), "my_mod.jar");
  EXPECT_EQ(curseforge_file_name("https://edge.test/files/1/Pack.ZIP", 5, 6), "Pack.ZIP");
  // Without a usable name ending in .jar or .zip, the two numbers make up the name. The same
  // happens below when %2e%2e decodes to two dots.
  EXPECT_EQ(curseforge_file_name("https://edge.test/files/1/download", 5, 6), "curseforge-5-6.jar");
  EXPECT_EQ(curseforge_file_name("https://edge.test/files/1/%2e%2e", 5, 6), "curseforge-5-6.jar");
  EXPECT_EQ(curseforge_file_name("https://edge.test/files/1/CON.jar", 5, 6), "curseforge-5-6.jar");
}

TEST(PackDownloads, OnlyHttpsToTheListedHosts) {
  // The host begins after an @, so a listed name in front of it is only a user name and does not
  // help. Hosts are compared whole and without regard to case, and a port is refused even when it
  // is the usual 443.
  const std::pair<const char*, bool> cases[] = {
      {"https://cdn.modrinth.com/data/a.jar", true}, {"https://CDN.Modrinth.com/data/a.jar", true},
      {"https://user@github.com/a", true},           {"https://github.com@evil.test/a", false},
      {"https://cdn.modrinth.com:443/a", false},     {"http://cdn.modrinth.com/a", false},
      {"https://raw.githubusercontent.com?x", true}, {"https://gitlab.com.evil.test/a", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(is_allowed_pack_download(url), allowed) << url;
}

TEST(CompareVersions, NumbersThenSuffixes) {
  // True means that the first is strictly newer, so 1.2 and 1.2.0 count as equal and give false.
  // Parts compare as numbers, which puts 1.10 above 1.9. A plain version is above the same one
  // with a suffix, and two suffixes compare with each other.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"1.3.0", "1.2.0", true}, {"1.2.0", "1.3.0", false}, {"1.10", "1.9", true},
      {"1.2", "1.2.0", false},  {"1.2", "1.2-beta", true}, {"1.2-beta", "1.2", false},
      {"1.2-b", "1.2-a", true}, {"x.1", "0.1", false},     {"2.0", "1.99.99", true},
  };
  for (const auto& [a, b, newer] : cases) EXPECT_EQ(compare_versions(a, b), newer) << a << " " << b;
}

TEST(StrictBase64, SaysWhatIsWrong) {
  EXPECT_EQ(must(decode_base64_strictly("aGk=")), "hi");
  EXPECT_EQ(must(decode_base64_strictly("")), "");
  EXPECT_EQ(error_of(decode_base64_strictly("ab-d")), "Invalid symbol 45, offset 2.");
  EXPECT_EQ(error_of(decode_base64_strictly("aGk")), "Invalid padding");
  // Three symbols carry 18 bits for two bytes, so the last two bits must be zero. The k of the
  // valid text is 36, binary 100100; l is 37 and leaves a one at the end.
  EXPECT_EQ(error_of(decode_base64_strictly("aGl=")), "Invalid last symbol 108, offset 2.");
  EXPECT_EQ(error_of(decode_base64_strictly("aGk=a")), "Invalid symbol 97, offset 4.");
  EXPECT_EQ(error_of(decode_base64_strictly("a")), "Invalid input length: 1");
}

class PackArchiveTest : public TempFolderTest {};

TEST_F(PackArchiveTest, ExtractsOnlySafeFilesBelowThePrefix) {
  const auto archive_file = folder / "pack.zip";
  must(write_file(archive_file, zip_of({{"overrides/a/b.txt", "b"},
                                        {"overrides/dir/", ""},
                                        {"overrides/../../evil.txt", "evil"},
                                        {"other/c.txt", "c"}})));
  const auto archive = must(ZipReader::open(archive_file));
  const auto target = folder / "instance";
  // One of four entries is written: the others are a folder, a path that climbs out and a file
  // outside the prefix. The prefix itself is taken off the target path.
  EXPECT_EQ(must(extract_archive_tree(archive, "overrides/", target)), 1U);
  EXPECT_EQ(must(read_file(target / "a" / "b.txt")), "b");
  EXPECT_FALSE(path_exists(folder / "evil.txt"));
  EXPECT_FALSE(path_exists(target / "dir"));
}

// The name is read line by line from a text long enough to live on the heap.
TEST_F(PackArchiveTest, AnInstanceTakesItsNameFromALongConfig) {
  const auto archive_file = folder / "instance.zip";
  // Lines end in CR LF and the name is in quotes; neither the CR nor the quotes may become part of
  // the name.
  const std::string config = "InstanceType=OneSix\r\n" + std::string(400, '#') + "\r\nname=\"Meine Welt\"\r\n";
  must(write_file(archive_file,
                  zip_of({{"Welt/mmc-pack.json", R"({"components": []})"}, {"Welt/instance.cfg", config}})));
  const auto archive = must(ZipReader::open(archive_file));
  const auto id = must(import_mmc_instance(archive, "Welt/mmc-pack.json"));
  // The import hands back only an id, so the name is read from the profile saved under it.
  EXPECT_EQ(must(find_profile(id)).name, "Meine Welt");
}

}  // namespace
}  // namespace mirn
