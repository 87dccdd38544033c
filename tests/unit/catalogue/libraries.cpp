/*
 * Tests how the library entries of a version become the files for one target. Rules decide whether
 * an entry counts, the Maven name gives a path and a key, merge_libraries drops inherited copies
 * with the same key, and library_files turns entries into paths, addresses and digests below a
 * folder. That folder is only a prefix, and no library has to exist on disk. The last test runs
 * real version files through the same calls.
 */
#include "catalogue/libraries.h"

#include <set>

#include "support/support.h"

namespace mirn {
namespace {

using platform::kLinuxTarget;
using platform::kWindowsTarget;
using testing::ElementsAre;

std::vector<Rule> rules_of(std::string_view text) { return must(from_value<std::vector<Rule>>(json(text))); }

TEST(Libraries, TheLastRuleThatAppliesDecides) {
  // No rules allow, but rules of which none applies refuse. With an allow for all and a disallow
  // for Windows, both apply and the later one wins, so the result is false; with a disallow for
  // osx only the first applies and the result is true. An empty os name or arch does not restrict,
  // and a feature that is not set equals false. The action is compared exactly: "Allow" and a
  // missing action do not allow.
  const struct {
    std::string_view rules;
    FeatureSet features;
    bool windows;
  } cases[] = {
      {"[]", {}, true},
      {R"([{"action": "allow", "os": {"name": "osx"}}])", {}, false},
      {R"([{"action": "allow"}, {"action": "disallow", "os": {"name": "osx"}}])", {}, true},
      {R"([{"action": "allow"}, {"action": "disallow", "os": {"name": "windows"}}])", {}, false},
      {R"([{"action": "allow", "os": {"name": "windows", "arch": "x86"}}])", {}, false},
      {R"([{"action": "allow", "os": {"name": "windows", "version": "^10\\."}}])", {}, true},
      {R"([{"action": "allow", "os": {"name": "", "arch": ""}}])", {}, true},
      {R"([{"action": "allow", "features": {"is_demo_user": true}}])", {}, false},
      {R"([{"action": "allow", "features": {"is_demo_user": true}}])", {{"is_demo_user", true}}, true},
      {R"([{"action": "allow", "features": {"is_demo_user": false}}])", {}, true},
      {R"([{"action": "Allow"}])", {}, false},
      {R"([{"os": {"name": "windows"}}])", {}, false},
  };
  for (const auto& [rules, features, windows] : cases) {
    EXPECT_EQ(rules_allow(rules_of(rules), features, kWindowsTarget), windows) << rules;
  }
  EXPECT_TRUE(rules_allow(rules_of(R"([{"action": "allow", "os": {"name": "linux"}}])"), {}, kLinuxTarget));
}

TEST(Libraries, MavenPathsAndKeys) {
  // Dots become folders in the group alone: "g:my.lib:1.2.3" keeps "my.lib" whole. The key leaves
  // out the version and the extension but keeps the classifier, so "a.b:lib:1.0:natives-x" gives
  // "a.b:lib:natives-x". A fifth part is ignored. A name without a version has no path, and its
  // key is the name as it stands.
  const struct {
    std::string_view name, path, key;
  } cases[] = {
      {"a.b.c:lib:1.0", "a/b/c/lib/1.0/lib-1.0.jar", "a.b.c:lib"},
      {"a.b:lib:1.0:natives-x", "a/b/lib/1.0/lib-1.0-natives-x.jar", "a.b:lib:natives-x"},
      {"a.b:lib:1.0@zip", "a/b/lib/1.0/lib-1.0.zip", "a.b:lib"},
      {"a.b:lib:1.0:x:y", "a/b/lib/1.0/lib-1.0-x.jar", "a.b:lib:x"},
      {"a.b:lib:1.0@", "a/b/lib/1.0/lib-1.0.", "a.b:lib"},
      {"g:my.lib:1.2.3", "g/my.lib/1.2.3/my.lib-1.2.3.jar", "g:my.lib"},
      {"a.b:lib", "", "a.b:lib"},
      {"", "", ""},
      {"plain@zip", "", "plain@zip"},
  };
  for (const auto& [name, path, key] : cases) {
    EXPECT_EQ(maven_path(name), path) << name;
    EXPECT_EQ(library_key(name), key) << name;
  }
}

TEST(Libraries, AProfileHidesTheInheritedCopyOfALibrary) {
  const auto named = [](std::vector<std::string> names) {
    std::vector<Library> libraries;
    for (auto& name : names) libraries.push_back({.name = std::move(name)});
    return libraries;
  };
  // The 1.0 copy has the key "a.b:lib" of the profile's 2.0 and goes; the natives copy has a
  // classifier in its key and stays. The profile's libraries come first.
  const auto merged = merge_libraries(named({"a.b:lib:2.0"}), named({"a.b:lib:1.0", "c:d:3", "a.b:lib:1.0:natives-x"}));
  std::vector<std::string> names;
  for (const auto& library : merged) names.push_back(library.name);
  EXPECT_THAT(names, ElementsAre("a.b:lib:2.0", "c:d:3", "a.b:lib:1.0:natives-x"));
}

std::vector<Library> libraries_of(std::string_view text) {
  return must(parse_version_json_text(fmt::format(R"({{"libraries": {}}})", text))).libraries;
}

TEST(Libraries, PicksTheJarsAndNativeArchivesOfTheTarget) {
  // For Windows, ${arch} turns into 64, which picks "natives-windows-64". The first entry has no
  // path and takes the one its name gives; the last has just a base address, to which the same
  // kind of path is added.
  const auto libraries = libraries_of(R"([
    {"name": "g:plain:1", "downloads": {"artifact": {"url": "https://h/p.jar", "sha1": "aa", "size": 3}}},
    {"name": "g:lwjgl:3:natives-windows", "downloads": {"artifact": {"path": "n/w.jar"}}},
    {"name": "g:lwjgl:3:natives-windows-arm64", "downloads": {"artifact": {"path": "n/a.jar"}}},
    {"name": "g:lwjgl:3:natives-linux", "downloads": {"artifact": {"path": "n/l.jar"}}},
    {"name": "g:old:2", "natives": {"windows": "natives-windows-${arch}", "linux": "natives-linux"},
     "downloads": {"classifiers": {"natives-windows-64": {"path": "o/w64.jar", "url": "https://h/w64"},
                                   "natives-linux": {"path": "o/l.jar"}}}},
    {"name": "g:mac:1", "rules": [{"action": "allow", "os": {"name": "osx"}}]},
    {"name": "net.fabricmc:intermediary:1.21", "url": "https://maven.example/", "sha1": "bb", "size": 9}
  ])");
  const auto folder = Path("L");
  const auto files = must(library_files(libraries, folder, kWindowsTarget));
  std::vector<std::string> summary;
  for (const auto& file : files) {
    // Absent fields print as nothing, so the blanks show which is empty: "n/w.jar" has neither
    // address nor digest, hence three blanks before "native".
    summary.push_back(fmt::format("{} {} {}{}", file.path, file.url, file.sha1, file.native ? " native" : ""));
  }
  EXPECT_THAT(
      summary,
      ElementsAre((folder / "g/plain/1/plain-1.jar").text() + " https://h/p.jar aa",
                  (folder / "n/w.jar").text() + "   native", (folder / "o/w64.jar").text() + " https://h/w64  native",
                  (folder / "net/fabricmc/intermediary/1.21/intermediary-1.21.jar").text() +
                      " https://maven.example/net/fabricmc/intermediary/1.21/intermediary-1.21.jar bb"));

  const auto on_linux = must(library_files(libraries, folder, kLinuxTarget));
  // The linux archive of lwjgl and the one that g:old names for linux.
  EXPECT_EQ(std::ranges::count_if(on_linux, &LibraryFile::native), 2);
}

TEST(Libraries, RefusesPathsThatLeaveTheFolder) {
  for (const auto* library : {R"({"name": "g:a:1", "downloads": {"artifact": {"path": "../../evil.dll"}}})",
                              R"({"name": "..:..:..", "url": "https://h/"})",
                              R"({"name": "g:a:1", "natives": {"windows": "x"},
                                  "downloads": {"classifiers": {"x": {"path": "C:/Windows/evil.dll"}}}})",
                              R"({"name": "g:a:1", "downloads": {"artifact": {"path": "/etc/passwd"}}})"}) {
    // One bad path fails the whole list; the entry is not just left out. That holds for the path
    // of an artifact, of a classifier and one made from the name.
    EXPECT_THAT(error_of(library_files(libraries_of(fmt::format("[{}]", library)), Path("L"), kWindowsTarget)),
                testing::HasSubstr("unsafe path"))
        << library;
  }
}

TEST(Libraries, SelectsWindowsFilesOfEveryRealVersion) {
  const auto data = test_data_dir();
  if (!data) GTEST_SKIP() << "no QUARLIX_TEST_DATA";
  const auto folder = Path("L");
  for (const auto& entry : entries_of(*data / "mojang" / "versions")) {
    const auto version = must(parse_version_json(entry.path));
    const auto files = must(library_files(version.libraries, folder, kWindowsTarget));
    std::set<Path> paths;
    std::size_t natives = 0;
    for (const auto& file : files) {
      const auto& path = file.path.text();
      // insert reports false for a path seen before; two files with one path would claim the same
      // place on disk.
      EXPECT_TRUE(paths.insert(file.path).second) << entry.name << ": twice " << path;
      EXPECT_TRUE(file.url.starts_with("https://libraries.minecraft.net/")) << entry.name << ": " << file.url;
      EXPECT_EQ(file.sha1.size(), 40) << path;
      EXPECT_GT(file.size, 0) << path;
      // The dot in "-x86." catches the 32-bit archives without touching names with "x86_64".
      for (const auto* foreign : {"natives-linux", "natives-osx", "natives-macos", "-arm64", "-x86.", "objc-bridge",
                                  "linux-x86_64", "linux-aarch_64"}) {
        EXPECT_FALSE(testing::Matches(testing::HasSubstr(foreign))(path)) << entry.name << ": " << path;
      }
      if (file.native) {
        ++natives;
        EXPECT_THAT(path, testing::HasSubstr("natives-windows")) << entry.name;
      }
    }
    EXPECT_GT(natives, 0) << entry.name;
  }

  // Counted by hand from the files.
  const auto natives_of = [&](std::string_view name) {
    // A name held in a variable passes FileName::check before it is joined; literals are joined
    // directly.
    const auto version = must(parse_version_json(*data / "mojang" / "versions" / must(FileName::check(name))));
    return std::ranges::count_if(must(library_files(version.libraries, folder, kWindowsTarget)), &LibraryFile::native);
  };
  EXPECT_EQ(natives_of("1.21.4.json"), 9);
  EXPECT_EQ(natives_of("1.12.2.json"), 3);
  EXPECT_EQ(natives_of("1.6.4.json"), 2);
}

}  // namespace
}  // namespace mirn
