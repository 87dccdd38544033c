/*
 * Checks how the loader catalogues are cached, read and turned into answers about which mod
 * loaders fit a Minecraft version. The readers of a single document get small JSON literals that
 * mix good entries with entries of the wrong type, which they must pass over. The functions that
 * look documents up themselves, forge_build_for and list_pack_loaders, are fed through
 * catalogue_fetch, which fills the cache they read. That cache outlives a test, so the clock has
 * to move on before documents can be replaced. The last test runs the readers over real
 * catalogues.
 */
#include "catalogue/loader_catalogue.h"

#include "base/text.h"
#include "platform/clock.h"
#include "support/support.h"

namespace mirn {
namespace {

// The cache is the process's own: every test starts after the documents of the one before have gone stale.
class LoaderCatalogueTest : public testing::Test {
 protected:
  LoaderCatalogueTest() { advance_clock(std::chrono::seconds(601)); }

  /// Puts documents in place of the four catalogues, so that no lookup needs the network.
  static void serve(const Json& fabric, const Json& quilt, const Json& forge, const Json& neoforge) {
    for (const auto& [key, document] :
         {std::pair{"fabric", fabric}, {"quilt", quilt}, {"forge", forge}, {"neoforge", neoforge}}) {
      // The function passed in runs only when the key has no fresh document, so a second call of
      // serve within ten minutes would leave the earlier documents in place.
      must(catalogue_fetch(key, [&]() -> Result<Json> { return document; }));
    }
  }
};

TEST_F(LoaderCatalogueTest, ServesADocumentForTenMinutesAndNeverAStaleOne) {
  int fetches = 0;
  const auto fetch_good = [&]() -> Result<Json> { return Json{{"fetch", ++fetches}}; };
  const auto fetch_bad = [&]() -> Result<Json> {
    ++fetches;
    return fail("connection failed");
  };

  EXPECT_EQ(must(catalogue_fetch("fabric", fetch_good)), json(R"({"fetch": 1})"));
  advance_clock(std::chrono::seconds(599));
  EXPECT_EQ(must(catalogue_fetch("fabric", fetch_good)), json(R"({"fetch": 1})"));
  EXPECT_EQ(fetches, 1);

  // 700 s after the good fetch, a failed refresh is the answer, and it stores nothing.
  advance_clock(std::chrono::seconds(101));
  EXPECT_EQ(error_of(catalogue_fetch("fabric", fetch_bad)), "connection failed");
  EXPECT_EQ(error_of(catalogue_fetch("fabric", fetch_bad)), "connection failed");
  // Both failed tries ran their fetch and took the count from 1 to 3, so the next good one is
  // number 4; a remembered failure would have given another answer.
  EXPECT_EQ(must(catalogue_fetch("fabric", fetch_good)), json(R"({"fetch": 4})"));
  EXPECT_EQ(fetches, 4);
}

TEST_F(LoaderCatalogueTest, ReadsTheGameVersionsThatAreTextInObjects) {
  // Only the last element can match: 5 and null are no objects, 1.21 is a number rather than text,
  // and the fourth has no version.
  const auto versions = json(R"([5, null, {"version": 1.21}, {"stable": true}, {"version": "1.21.4"}])");
  EXPECT_TRUE(lists_game_version(versions, "1.21.4"));
  for (const auto* mc : {"1.21", "1.21.4 ", "", "1.21.4-rc1"}) EXPECT_FALSE(lists_game_version(versions, mc)) << mc;
  EXPECT_FALSE(lists_game_version(json(R"({"version": "1.21.4"})"), "1.21.4"));
}

TEST_F(LoaderCatalogueTest, PromotesTheRecommendedForgeBuildElseTheLatest) {
  const auto promotions = json(R"({"promos": {
    "1.20.1-latest": "47.4.12", "1.20.1-recommended": "47.4.10",
    "1.21.11-latest": "61.0.8",
    "1.12-recommended": 7, "1.12-latest": "14.21.1.2443",
    "1.6.4-recommended": "9.11.1.1345", "1.5.2-recommended": "7.8.1.738"}})");
  // 1.20.1 has both keys and takes the recommended build, 1.21.11 has only a latest one, and 1.8
  // has neither. 1.5.2 is refused in spite of a well-formed recommended build, while 1.6.4 with
  // the same kind of entry is accepted.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"1.20.1", "47.4.10"},   {"1.21.11", "61.0.8"},
      {"1.12", std::nullopt},  // a recommended build that is no text does not fall back
      {"1.8", std::nullopt},   {"1.6.4", "9.11.1.1345"},
      {"1.5.2", std::nullopt},  // before version files: not installable
  };
  for (const auto& [mc, version] : cases) EXPECT_EQ(promoted_forge_version(promotions, mc), version) << mc;
  EXPECT_EQ(promoted_forge_version(json(R"({"promos": []})"), "1.20.1"), std::nullopt);
  EXPECT_EQ(promoted_forge_version(json("[]"), "1.20.1"), std::nullopt);
}

TEST_F(LoaderCatalogueTest, NamesTheForgeBuildAsTheRepositoryLists) {
  const auto builds = json(R"({
    "1.8.9": ["1.8.9-11.15.1.23-1.8.9", "1.8.9-11.15.1.2318-1.8.9"],
    "1.10": ["1.10-12.18.0.2000-1.10.0"],
    "1.12.2": ["1.12.2-14.23.5.2847", 7],
    "1.21": "not a list"
  })");
  const struct {
    std::string_view mc, version;
    std::optional<std::string> build;
  } cases[] = {
      {"1.8.9", "11.15.1.2318", "1.8.9-11.15.1.2318-1.8.9"},
      {"1.8.9", "11.15.1.231", std::nullopt},  // a build's name is no prefix of another's
      {"1.10", "12.18.0.2000", "1.10-12.18.0.2000-1.10.0"},
      {"1.12.2", "14.23.5.2847", "1.12.2-14.23.5.2847"},
      {"1.12.2", "14.23.5.2860", std::nullopt},
      {"1.21", "51.0.0", std::nullopt},
      {"1.8", "11.15.1.2318", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(forge_build_name(builds, c.mc, c.version), c.build) << c.version;
  EXPECT_EQ(forge_build_name(json("[]"), "1.8.9", "11.15.1.2318"), std::nullopt);

  // forge_build_for takes its list from the cache under this key, so the list has to be there
  // before the next two calls.
  must(catalogue_fetch("forge-builds", [&]() -> Result<Json> { return builds; }));
  EXPECT_EQ(must(forge_build_for("1.8.9", "11.15.1.2318")), "1.8.9-11.15.1.2318-1.8.9");
  EXPECT_EQ(forge_build_for("1.8.9", "1").error().text,
            "Forge builds: the repository lists no build 1 for Minecraft 1.8.9");
}

TEST_F(LoaderCatalogueTest, BuildsTheNeoForgePrefixFromTheMinecraftVersion) {
  // For 1.x versions the leading "1." goes and a missing last number becomes 0: "1.21" gives
  // "21.0.". "26.1" keeps its numbers and is filled up to three. The final dot matters to a search
  // by prefix, since "21.4." does not match the build 21.40.1.
  const std::pair<const char*, const char*> cases[] = {
      {"1.21.4", "21.4."},   {"1.21", "21.0."},     {"1.20.1", "20.1."}, {"26.1", "26.1.0."},
      {"26.1.2", "26.1.2."}, {"26.1.1", "26.1.1."}, {"1", "1."},         {"", "."},
  };
  for (const auto& [mc, prefix] : cases) EXPECT_EQ(neoforge_prefix(mc), prefix) << mc;
}

TEST_F(LoaderCatalogueTest, PrefersTheNewestNeoForgeBuildThatIsNoBetaOrAlpha) {
  // For 1.21.4 the prefix "21.4." fits 21.4.1-beta, 21.4.2 and 21.4.3-beta, and the one that is no
  // preview wins although a beta follows it. The bare number 21.4 is skipped, and 21.40.1 belongs
  // to another game version.
  const auto versions = json(R"({"versions": ["21.4.1-beta", "21.4.2", 21.4, "21.4.3-beta", "21.40.1",
    "26.1.0.1-alpha", "26.1.0.2-beta", "26.1.1.0", "26.1.2.5"]})");
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"1.21.4", "21.4.2"},   {"26.1", "26.1.0.2-beta"},  // all fitting builds are previews: the last one
      {"26.1.2", "26.1.2.5"}, {"1.20", std::nullopt},    {"", std::nullopt},
  };
  for (const auto& [mc, version] : cases) EXPECT_EQ(newest_neoforge_version(versions, mc), version) << mc;
  EXPECT_EQ(newest_neoforge_version(json(R"({"versions": "21.4.2"})"), "1.21.4"), std::nullopt);
}

TEST_F(LoaderCatalogueTest, AnswersFiveRowsInTheirOrderForTheTrimmedVersion) {
  // Forge has just a latest build, and NeoForge's last entry is a beta, so the rows must show
  // 61.0.8 and 21.11.42.
  serve(json(R"([{"version": "1.21.11"}])"), json(R"([{"version": "1.21.11"}])"),
        json(R"({"promos": {"1.21.11-latest": "61.0.8"}})"), json(R"({"versions": ["21.11.42", "21.11.43-beta"]})"));
  EXPECT_EQ(must(list_pack_loaders(" 1.21.11\n")), json(R"([
    {"id": "vanilla", "name": "Vanilla", "available": true, "version": "", "quarlix": false},
    {"id": "fabric", "name": "Fabric", "available": true, "version": "", "quarlix": true},
    {"id": "quilt", "name": "Quilt", "available": true, "version": "", "quarlix": false},
    {"id": "forge", "name": "Forge", "available": true, "version": "61.0.8", "quarlix": false},
    {"id": "neoforge", "name": "NeoForge", "available": true, "version": "21.11.42", "quarlix": false}])"));

  // Documents of the wrong shape stay cached, and only make their loaders unavailable.
  advance_clock(std::chrono::seconds(601));
  serve(json("{}"), json("null"), json(R"({"promos": "none"})"), json(R"({"versions": {}})"));
  const auto rows = must(list_pack_loaders(""));
  ASSERT_EQ(rows.size(), 5);
  for (const auto& row : rows) {
    EXPECT_EQ(row["available"], row["id"] == "vanilla") << row;
    EXPECT_EQ(row["version"], "") << row;
    EXPECT_EQ(row["quarlix"], row["id"] == "fabric") << row;  // the empty version is one the client mod accepts
  }
}

TEST_F(LoaderCatalogueTest, NamesTheModrinthLoadersOfAProfile) {
  // The name is trimmed and its case ignored. Quilt gives its own name first and Fabric's second;
  // an empty or unknown name counts as Fabric, and vanilla gives an empty list.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"vanilla", {}},  {" Quilt ", {"quilt", "fabric"}}, {"FORGE", {"forge"}}, {"neoforge", {"neoforge"}},
      {"", {"fabric"}}, {"liteloader", {"fabric"}},
  };
  for (const auto& [loader, names] : cases) EXPECT_EQ(modrinth_loaders_for(loader), names) << loader;
}

TEST_F(LoaderCatalogueTest, ReadsTheRealCatalogues) {
  const auto data = test_data_dir();
  if (!data) GTEST_SKIP() << "QUARLIX_TEST_DATA is not set";

  const auto fabric = must(read_json_file(*data / "fabric" / "v2-versions-game.json"));
  EXPECT_TRUE(lists_game_version(fabric, "1.20.1"));
  EXPECT_FALSE(lists_game_version(fabric, "1.20.1-rc2"));

  const auto promotions = must(read_json_file(*data / "forge" / "promotions_slim.json"));
  EXPECT_EQ(promoted_forge_version(promotions, "1.12.2"), "14.23.5.2859");
  EXPECT_EQ(promoted_forge_version(promotions, "1.20.1"), "47.4.10");
  EXPECT_EQ(promoted_forge_version(promotions, "1.21.1"), "52.1.0");
  // Every promoted build is in the repository's list, some under a longer name.
  const auto builds = must(read_json_file(*data / "forge" / "maven-metadata.json"));
  for (const auto& [mc, build] : {std::pair{"1.8.9", "1.8.9-11.15.1.2318-1.8.9"},
                                  {"1.7.10", "1.7.10-10.13.4.1614-1.7.10"},
                                  {"1.6.4", "1.6.4-9.11.1.1345"},
                                  {"1.12.2", "1.12.2-14.23.5.2859"},
                                  {"1.20.1", "1.20.1-47.4.10"}}) {
    EXPECT_EQ(forge_build_name(builds, mc, *promoted_forge_version(promotions, mc)), build) << mc;
  }

  // The maven lists the same builds as its version interface does, in the same order.
  const auto metadata = must(read_file(*data / "neoforge" / "neoforge-maven-metadata.xml"));
  auto versions = Json::array();
  // The XML is read line by line and not parsed: a build is taken from a line that starts with its
  // version element, so the test data must keep each element on one line.
  for (auto line : split_lines(metadata)) {
    line = trim(line);
    if (line.starts_with("<version>"))
      versions.push_back(without_suffix(without_prefix(line, "<version>"), "</version>"));
  }
  const Json document = {{"versions", versions}};
  // In the service's order, which is not the order of the numbers.
  EXPECT_EQ(newest_neoforge_version(document, "1.21.1"), "21.1.225");
  // The list also has builds for 26.1.1 and 26.1.2, which are no builds for 26.1.
  EXPECT_EQ(newest_neoforge_version(document, "26.1"), "26.1.0.19-beta");
  EXPECT_EQ(newest_neoforge_version(document, "26.1.2"), "26.1.2.7-beta");
}

}  // namespace
}  // namespace mirn
