#include "mods/modrinth.h"

#include "config/builtin.h"
#include "config/settings_changes.h"
#include "platform/clock.h"
#include "support/stand_ins.h"

namespace mirn {
namespace {

/// The query part of the search address, decoded enough to read.
std::string search_query(const SearchFilter& filter) {
  const auto url = search_url(filter);
  // If the address had no question mark, find would give npos, adding 1 would wrap to 0 and the
  // whole address would come back.
  return url.substr(url.find('?') + 1);
}

TEST(ModrinthAddresses, EncodeQueryValuesAsForms) {
  // A space becomes a plus sign as in form data, é is encoded as its two UTF-8 bytes, and the
  // tilde stays.
  EXPECT_EQ(url_encode_component("a b[\u00e9]~"), "a+b%5B%C3%A9%5D~");
  EXPECT_EQ(url_encode_component(R"(["1.21.11"])"), "%5B%221.21.11%22%5D");
  EXPECT_EQ(url_encode_component(""), "");
  // The input counts as plain text, so its percent sign is encoded once more and %20 turns into
  // %2520. A value that is already encoded would therefore arrive wrong. A real plus becomes %2B,
  // or it would be read as a space.
  EXPECT_EQ(url_encode_component("50%20 off+"), "50%2520+off%2B");
}

TEST(ModrinthAddresses, SearchCorrectsItsFilter) {
  // Cuts out the encoded text between the two markers; 8 is the length of the first. This relies
  // on the facets standing directly before the index in the query.
  const auto facets = [](SearchFilter filter) {
    const auto query = search_query(filter);
    const auto start = query.find("&facets=") + 8;
    return query.substr(start, query.find("&index=") - start);
  };
  EXPECT_EQ(search_query({}), "query=&facets=" + url_encode_component(search_facets({.kind = "mod"})) +
                                  "&index=relevance&offset=0&limit=20");
  EXPECT_EQ(search_facets({.kind = "mod"}), R"([["project_type:mod"],["versions:1.21.11"],["categories:fabric"]])");

  // A limit of 50 is the highest one kept. Both 51 and -1 fall back to 20 instead of moving to the
  // nearest allowed value, whereas a negative offset becomes 0.
  const std::pair<SearchFilter, std::string_view> limits[] = {
      {{.offset = -5, .limit = 50}, "&offset=0&limit=50"},
      {{.offset = 7, .limit = 51}, "&offset=7&limit=20"},
      {{.limit = -1}, "&offset=0&limit=20"},
  };
  for (const auto& [filter, tail] : limits) EXPECT_TRUE(search_query(filter).ends_with(tail)) << tail;
  EXPECT_TRUE(contains(search_query({.kind = "Mod", .sort = "popular"}), "project_type%3Amod"));
  EXPECT_TRUE(contains(search_query({.kind = "plugin", .sort = "newest"}), "&index=newest&"));

  // Values inside an inner list are alternatives, and the inner lists must all hold. Versions and
  // loaders thus share a group each, while every category gets its own. Versions are trimmed,
  // those with a blank inside are dropped, and 1.21.11 steps in when none is left. Resource packs
  // lose even a loader that was given, shaders have one only when given, and mods and modpacks
  // fall back to Fabric.
  const std::pair<SearchFilter, std::string_view> cases[] = {
      {{.kind = "mod",
        .versions = {"1.21.11", " 26.1.2 ", "a b"},
        .loaders = {"Fabric", "quilt"},
        .categories = {"optimization", "utility"}},
       R"([["project_type:mod"],["versions:1.21.11","versions:26.1.2"],["categories:fabric","categories:quilt"],)"
       R"(["categories:optimization"],["categories:utility"]])"},
      {{.kind = "resourcepack", .versions = {"bad one"}, .loaders = {"fabric"}},
       R"([["project_type:resourcepack"],["versions:1.21.11"]])"},
      {{.kind = "shader"}, R"([["project_type:shader"],["versions:1.21.11"]])"},
      {{.kind = "shader", .loaders = {"iris"}},
       R"([["project_type:shader"],["versions:1.21.11"],["categories:iris"]])"},
      {{.kind = "modpack"}, R"([["project_type:modpack"],["versions:1.21.11"],["categories:fabric"]])"},
  };
  for (const auto& [filter, expected] : cases) EXPECT_EQ(facets(filter), url_encode_component(expected)) << expected;
  // The longest value kept has 40 bytes; one of 41 is dropped and not shortened.
  EXPECT_EQ(facet_group("versions:", {std::string(41, 'a'), std::string(40, 'a')}),
            std::vector<std::string>{"versions:" + std::string(40, 'a')});
}

TEST(ModrinthRecords, ReadTheServicesRealAnswers) {
  const auto data = platform::environment_variable("QUARLIX_TEST_DATA");
  if (!data) GTEST_SKIP() << "QUARLIX_TEST_DATA names no folder of real documents";
  const auto versions = must(from_json_text<std::vector<MrVersion>>(
      must(read_file(Path(*data) / "modrinth" / "project-fabric-api-versions.json"))));
  // An assertion that ends the test, because front() below needs a list that is not empty.
  ASSERT_GT(versions.size(), 1000);
  const auto* file = primary_file(versions.front());
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->url.starts_with("https://cdn.modrinth.com/"));
  EXPECT_EQ(file->hashes.at("sha1").size(), 40);
  // This document only has to parse; none of its values is compared.
  must(from_json_text<std::vector<MrVersion>>(
      must(read_file(Path(*data) / "modrinth" / "project-nucledoom-versions.json"))));
  const auto search = must(read_json_file(Path(*data) / "modrinth" / "search.json"));
  EXPECT_TRUE(search.value(Json::json_pointer("/hits/0/slug"), Json()).is_string());

  // A repeated field is an error here, where many JSON readers would quietly keep one of the two.
  EXPECT_EQ(error_of(from_json_text<MrVersion>(R"({"id": "a", "id": "b"})")), "duplicate field `id`");
  // Neither file is marked as primary, so the first one is taken. The absent id and the other
  // absent fields are no error.
  const auto fallback = must(from_json_text<MrVersion>(R"({"files": [{"url": "u1"}, {"url": "u2"}]})"));
  EXPECT_EQ(primary_file(fallback)->url, "u1");
}

class ModrinthLookup : public TempFolderTest {
 protected:
  ModrinthLookup() {
    auto config = default_config();
    config.profiles = {default_profile()};
    must(replace_config(std::move(config)));
    advance_clock(std::chrono::seconds(1201));
  }

  static Json call(StandIns* services, std::string_view method, const Json& args) {
    return member(services->command({{"do", "call"}, {"service", "modrinth"}, {"method", method}, {"args", args}}),
                  "result");
  }

  static std::string project(StandIns* services, std::string_view name, const Json& extra = Json::object()) {
    auto options = extra;
    // Set after the extra options are copied, so a slug among them would be replaced by the random
    // one.
    options["slug"] = fmt::format("{}-{}", name, to_hex(platform::random_bytes(4)));
    // Spelled out as an array, since braces around a single Json value can also be taken as a copy
    // of that value.
    call(services, "addProject", Json::array({options}));
    return text_at(options, "slug");
  }
};

TEST_F(ModrinthLookup, ChoosesTheNewestReleaseWithAFileAndCachesIt) {
  NEED_STAND_INS();
  const auto slug = project(services, "ranked");
  // Each version tries one rule. The beta is later than 1 and 2 but ranks behind them, and version
  // 4 is the latest release but has no file. Type snapshot does not put 2 behind 1, so the later
  // date decides between those two.
  call(services, "addVersion", {slug, {{"number", "3-beta"}, {"type", "beta"}, {"published", "2026-09"}}});
  call(services, "addVersion", {slug, {{"number", "1"}, {"published", "2026-01"}}});
  call(services, "addVersion", {slug, {{"number", "2"}, {"type", "snapshot"}, {"published", "2026-02"}}});
  call(services, "addVersion", {slug, {{"number", "4"}, {"published", "2026-08"}, {"noFiles", true}}});
  EXPECT_EQ(must(resolve_mod_version(slug, "mod", "")).version_number, "2");
  EXPECT_EQ(must(resolve_mod_version(slug, "mod", "1.21.11")).version_number, "2") << "one entry for both";
  EXPECT_EQ(services->requests("/project/" + slug).size(), 1);

  advance_clock(std::chrono::seconds(1201));
  // The result does not matter; the call is made for the new request that it causes once the
  // cached answer is too old.
  std::ignore = resolve_mod_version(slug, "mod", "1.21.11");
  EXPECT_EQ(services->requests("/project/" + slug).size(), 2);

  // Two failures are told apart: no version for the game version asked for, and a project whose
  // versions hold no file.
  EXPECT_EQ(error_of(resolve_mod_version(slug, "mod", "1.8.9")), slug + " has no version for 1.8.9");
  const auto empty = project(services, "empty");
  call(services, "addVersion", {empty, {{"noFiles", true}}});
  EXPECT_EQ(error_of(resolve_mod_version(empty, "mod", "")), empty + " has no downloadable file");
}

TEST_F(ModrinthLookup, SendsTheLoadersOfTheKind) {
  NEED_STAND_INS();
  const auto slug = project(services, "kinds");
  call(services, "addVersion", {slug, {{"loaders", {"quilt"}}}});
  // The only version is for Quilt, so some of these lookups may fail. That is why the results are
  // ignored and only the addresses count.
  std::ignore = resolve_mod_version(slug, "mod", "");
  std::ignore = resolve_mod_version(slug, "mod@quilt", "");
  std::ignore = resolve_mod_version(slug, "shader", "");
  const auto requests = services->requests("/project/" + slug);
  ASSERT_EQ(requests.size(), 3);
  EXPECT_TRUE(text_at(requests[0], "url").ends_with("&loaders=%5B%22fabric%22%5D"));
  // Decoded, the list is quilt, then fabric: a Quilt profile also accepts Fabric builds. The
  // shader request below ends with the game version and names no loader.
  EXPECT_TRUE(text_at(requests[1], "url").ends_with("&loaders=%5B%22quilt%22%2C%22fabric%22%5D"));
  EXPECT_TRUE(text_at(requests[2], "url").ends_with("game_versions=%5B%221.21.11%22%5D"));
}

TEST_F(ModrinthLookup, ARenamedProjectIsFoundOnceForTheSameLoader) {
  NEED_STAND_INS();
  const auto word = to_hex(platform::random_bytes(4));
  const auto renamed = "forge-thing-" + word + "-new";
  call(services, "addProject", Json::array({{{"slug", renamed}, {"loaders", {"forge"}}}}));
  call(services, "addVersion", {renamed, {{"loaders", {"forge"}}, {"fileName", "forge-build.jar"}}});
  // Another project by the same words that only fits Fabric, which the search must not hand a Forge profile.
  call(services, "addProject", Json::array({{{"slug", "forge-thing-" + word + "-fabric"}}}));
  call(services, "addVersion", {"forge-thing-" + word + "-fabric", Json::object()});

  // No project has exactly this slug; it is only the beginning of two others. The direct lookup
  // therefore finds nothing, and the search has to pick the one that fits Forge.
  const auto version = must(resolve_mod_version("forge-thing-" + word, "mod@forge", ""));
  EXPECT_EQ(primary_file(version)->filename, "forge-build.jar");
  const auto search = services->requests("/v2/search");
  ASSERT_FALSE(search.empty());
  EXPECT_TRUE(contains(text_at(search.back(), "url"), "categories%3Aforge")) << text_at(search.back(), "url");
  must(resolve_mod_version("forge-thing-" + word, "mod@forge", ""));
  // The text matches only requests for the slug asked for, as the renamed project has -new before
  // /version. A count of one shows that the second call did not try the missing slug again.
  EXPECT_EQ(services->requests("forge-thing-" + word + "/version").size(), 1) << "answered from the cache";

  // A slug whose search finds nothing else keeps the service's 404.
  const auto missing = "gone-" + word;
  EXPECT_THAT(error_of(resolve_mod_version(missing, "mod", "")), testing::EndsWith(": HTTP 404"));
}

TEST_F(ModrinthLookup, ProjectVersionsRateTheirSafety) {
  NEED_STAND_INS();
  const auto slug = project(services, "rated");
  call(services, "addVersion", {slug, {{"number", "b"}, {"type", "beta"}}});
  call(services, "addVersion", {slug, {{"number", "weak"}, {"hashes", {"sha512"}}}});
  call(services, "addVersion", {slug, {{"number", "none"}, {"noFiles", true}}});
  call(services, "addVersion", {slug, {{"number", "good"}}});
  const auto rows = must(list_project_versions("quarlix", slug));
  // Four versions were added, but the one without a file gets no row. The rest come in reverse
  // order of their adding: good, then weak, which has only a SHA-512, then the beta.
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(text_at(rows[0], "name"), "good");
  EXPECT_EQ(text_at(rows[0], "safety"), "recommended");
  EXPECT_EQ(text_at(rows[1], "safety"), "caution");
  EXPECT_EQ(text_at(rows[2], "safety"), "experimental");
  // The order of the keys shows only in the text, so its first seven characters are compared to
  // see that id leads.
  EXPECT_EQ(to_json_text(rows[0]).substr(0, 7), R"({"id":")");
  EXPECT_EQ(error_of(list_project_versions("nobody", slug)), "unknown profile");
}

}  // namespace
}  // namespace mirn
