/*
 * Checks how the installed Bedrock version is read from package names and how a downloaded version
 * list becomes the launcher's own JSON. The first test picks the highest version within one
 * package family. The other two separate the two ways the list handles bad input: odd entries are
 * skipped or given defaults, while a wrong overall shape fails the call.
 */
#include "launch/bedrock.h"

#include "support/support.h"

namespace mirn {
namespace {

TEST(Bedrock, ThePackageVersionIsTheNewestOfItsFamily) {
  struct Case {
    std::vector<std::string> names;
    std::string_view family;
    std::string_view version;
  };
  // Versions compare number by number: as text, 99 would beat 100. The same pair appears in both
  // orders to show that position does not decide. The version ends at the next '_' or at the end
  // of the name, and no match gives an empty text.
  for (const auto& [names, family, version] : std::to_array<Case>({
           {{}, kBedrockFamily, ""},
           {{"Microsoft.MinecraftUWP_1.21.99.0_x64__8wekyb3d8bbwe",
             "Microsoft.MinecraftUWP_1.21.100.0_x64__8wekyb3d8bbwe"},
            kBedrockFamily,
            "1.21.100.0"},
           {{"Microsoft.MinecraftUWP_1.21.100.0_x64__8wekyb3d8bbwe",
             "Microsoft.MinecraftUWP_1.21.99.0_x64__8wekyb3d8bbwe"},
            kBedrockFamily,
            "1.21.100.0"},
           {{"Microsoft.MinecraftUWP_1.2.3"}, kBedrockFamily, "1.2.3"},
           // The family must match exactly, also in case, and be followed by '_'.
           {{"microsoft.minecraftuwp_9.0.0_x64", "Microsoft.MinecraftUWPX_9.0.0_x64"}, kBedrockFamily, ""},
           {{"Microsoft.MinecraftWindowsBeta_1.22.0.20_x64__8wekyb3d8bbwe", "Microsoft.MinecraftUWP_1.21.0.3_x64_"},
            kBedrockPreviewFamily,
            "1.22.0.20"},
       })) {
    EXPECT_EQ(bedrock_package_version(names, family), version) << family << " " << names.size();
  }
}

TEST(Bedrock, TheVersionListIsNewestFirstWithItsKind) {
  struct Case {
    std::string_view document;
    std::string_view versions;
  };
  // The output runs in reverse document order, and the third item alone decides the kind: [7,0,1]
  // is a beta although its second item is 0. When no entry is usable the result is null, not an
  // empty list.
  for (const auto& [document, versions] : std::to_array<Case>({
           {R"([["1.20.0.1",0,0],["1.21.0.20",1,1],["1.21.10.21",2,2]])",
            R"([{"version":"1.21.10.21","type":"preview"},{"version":"1.21.0.20","type":"beta"},)"
            R"({"version":"1.20.0.1","type":"release"}])"},
           // Two items are too few; a number is no name; only the integers 1 and 2 name a kind.
           {R"([["short",0],[7,0,1],["t",0,"1"],["n",0,null],["f",0,1.5],["x",0,3]])",
            R"([{"version":"x","type":"release"},{"version":"f","type":"release"},{"version":"n","type":"release"},)"
            R"({"version":"t","type":"release"},{"version":"","type":"beta"}])"},
           {"[]", "null"},
           {R"([["a",0]])", "null"},
       })) {
    EXPECT_EQ(to_json_text(must(bedrock_versions_of(json(document)))), versions) << document;
  }
}

TEST(Bedrock, AVersionDocumentOfAnotherShapeFails) {
  // One entry that is not an array fails the whole document, even after a good one, whereas an
  // array that is merely too short is skipped.
  for (const auto* document : {R"({"a":[]})", R"([["a",0,0],"b"])", "null"}) {
    EXPECT_FALSE(bedrock_versions_of(json(document))) << document;
  }
}

}  // namespace
}  // namespace mirn
