#include "launch/launch_request.h"
#include "mods/search_filter.h"
#include "support/support.h"

namespace mirn {
namespace {

// Record values are parsed with repeated keys kept, as a page request's arguments are.
Json arguments(std::string_view text) { return must(parse_json(text, DuplicateKeys::kKeep)); }

TEST(LaunchRequest, ReadsByKeyOrPositionAndRefusesWrongTypes) {
  struct Case {
    std::string_view value;
    std::optional<std::string_view> written;  ///< None: unreadable.
  };
  for (const auto& [value, written] : std::to_array<Case>({
           {"{}", R"({"profileId":"","action":"","join":"","queueMode":"","mode":""})"},
           {R"({"profileId":"p"})", R"({"profileId":"p","action":"","join":"","queueMode":"","mode":""})"},
           {R"({"profileId":"p","colour":1,"mode":"official"})",
            R"({"profileId":"p","action":"","join":"","queueMode":"","mode":"official"})"},
           {R"(["p","a","j","q","m"])", R"({"profileId":"p","action":"a","join":"j","queueMode":"q","mode":"m"})"},
           {R"(["p"])", R"({"profileId":"p","action":"","join":"","queueMode":"","mode":""})"},
           {R"(["p","a","j","q","m","x"])", std::nullopt},
           {R"({"join":null})", std::nullopt},
           {R"({"profileId":5})", std::nullopt},
           {R"({"profileId":"a","profileId":"b"})", std::nullopt},
           {R"("p")", std::nullopt},
           {"null", std::nullopt},
       })) {
    SCOPED_TRACE(value);
    const auto request = read_launch_request(arguments(value));
    EXPECT_EQ(request ? std::optional(to_json_text(to_value(*request))) : std::nullopt, written);
  }
}

TEST(SearchFilter, KeepsValuesAsTheyArriveButOnlyOfTheirTypes) {
  struct Case {
    std::string_view value;
    std::optional<std::string_view> written;
  };
  constexpr std::string_view kEmpty =
      R"({"query":"","kind":"","sort":"","offset":0,"limit":0,"versions":[],"loaders":[],"categories":[]})";
  for (
      const auto& [value, written] : std::to_array<Case>({
          {"{}", kEmpty},
          {R"({"offset":-5,"limit":1000,"kind":"boat","loaders":[]})",
           R"({"query":"","kind":"boat","sort":"","offset":-5,"limit":1000,"versions":[],"loaders":[],"categories":[]})"},
          {R"(["sodium","mod","downloads",20,10,["1.21"],["fabric"],["optimization"]])",
           R"({"query":"sodium","kind":"mod","sort":"downloads","offset":20,"limit":10,"versions":["1.21"],"loaders":["fabric"],"categories":["optimization"]})"},
          {R"({"offset":12.0})", std::nullopt},
          {R"({"offset":1e2})", std::nullopt},
          {R"({"offset":9223372036854775808})", std::nullopt},
          {R"({"loaders":"fabric"})", std::nullopt},
          {R"({"loaders":["fabric",1]})", std::nullopt},
          {R"({"versions":null})", std::nullopt},
          {R"(["a","b","c",0,0,[],[],[],"x"])", std::nullopt},
      })) {
    SCOPED_TRACE(value);
    const auto filter = read_search_filter(arguments(value));
    EXPECT_EQ(filter ? std::optional(to_json_text(to_value(*filter))) : std::nullopt, written);
  }
}

}  // namespace
}  // namespace mirn
