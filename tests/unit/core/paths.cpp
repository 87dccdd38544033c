#include "core/paths.h"

#include "support/support.h"

namespace mirn {
namespace {

using Environment = std::map<std::string, std::optional<std::string>>;

/// Sets the three variables that choose the base folder, and puts them back afterwards.
class PathsTest : public testing::Test {
 protected:
  PathsTest() {
    for (const auto* name : {"APPDATA", "USERPROFILE", "HOME"}) saved_[name] = platform::environment_variable(name);
  }
  ~PathsTest() override { set(saved_); }

  static void set(const Environment& variables) {
    for (const auto& [name, value] : variables) platform::set_environment_variable(name, value);
  }

  /// The pieces joined by this system's separator.
  static std::string joined(std::initializer_list<std::string_view> pieces) {
    const auto separator = (Path("a") / "b").text()[1];
    std::string text;
    for (const auto piece : pieces) (text.empty() ? text : text += separator) += piece;
    return text;
  }

 private:
  Environment saved_;
};

TEST_F(PathsTest, ChoosesTheBaseFolderFromTheEnvironment) {
  const std::pair<Environment, std::string> cases[] = {
      {{{"APPDATA", "/r/ann"}, {"USERPROFILE", "/u/ann"}, {"HOME", "/h/ann"}}, joined({"/r/ann", ".quarlix-launcher"})},
      {{{"APPDATA", "/r/ann/"}, {"USERPROFILE", {}}, {"HOME", {}}}, "/r/ann/.quarlix-launcher"},
      {{{"APPDATA", "/r/Jürgen Ä"}, {"USERPROFILE", {}}, {"HOME", {}}}, joined({"/r/Jürgen Ä", ".quarlix-launcher"})},
      // Only APPDATA is tested for being empty.
      {{{"APPDATA", ""}, {"USERPROFILE", "/u/ann"}, {"HOME", "/h/ann"}}, joined({"/u/ann", ".quarlix-launcher"})},
      {{{"APPDATA", {}}, {"USERPROFILE", ""}, {"HOME", "/h/ann"}}, ".quarlix-launcher"},
      {{{"APPDATA", {}}, {"USERPROFILE", {}}, {"HOME", "/h/ann"}}, joined({"/h/ann", ".quarlix-launcher"})},
      {{{"APPDATA", {}}, {"USERPROFILE", {}}, {"HOME", {}}}, ".quarlix-launcher"},
  };
  for (const auto& [environment, data_folder] : cases) {
    set(environment);
    EXPECT_EQ(data_dir().text(), data_folder);
  }
}

TEST_F(PathsTest, PutsTheStandardFoldersIntoTheDataFolder) {
  set({{"APPDATA", "/r"}});
  const auto data = joined({"/r", ".quarlix-launcher"});
  EXPECT_EQ(base_dir().text(), "/r");
  EXPECT_EQ(logs_dir().text(), joined({data, "logs"}));
  EXPECT_EQ(assets_dir().text(), joined({data, "assets"}));
  EXPECT_EQ(runtime_dir().text(), joined({data, "runtime"}));
  EXPECT_EQ(versions_dir().text(), joined({data, "versions"}));
  EXPECT_EQ(libraries_dir().text(), joined({data, "libraries"}));
  EXPECT_EQ(instances_dir().text(), joined({data, "instances"}));
  EXPECT_EQ(instance_dir("My Profile.1").text(), joined({data, "instances", "My_Profile_1"}));
  EXPECT_EQ(instance_dir("../../x").text(), joined({data, "instances", "______x"}));
}

TEST(SanitizeId, KeepsAsciiLettersDigitsAndHyphensOnly) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "profile"},
      {"abc-DEF_9", "abc-DEF_9"},
      {"My Profile.1", "My_Profile_1"},
      {R"(a/b\..\c)", "a_b____c"},
      {"a:b*c?", "a_b_c_"},
      // One '_' for each character, however many bytes it takes.
      {"äbcde", "_bcde"},
      {"€uro", "_uro"},
      {"😀abcd", "_abcd"},
      {"7d9f2c1e-0b3a-4c5d-8e6f-1a2b3c4d5e6f", "7d9f2c1e-0b3a-4c5d-8e6f-1a2b3c4d5e6f"},
  };
  for (const auto& [id, name] : cases) EXPECT_EQ(sanitize_id(id), name) << id;
  EXPECT_EQ(sanitize_id("a.b"), sanitize_id("a b"));
}

TEST(SanitizeId, KeepsInstanceFoldersOffWindowsDeviceNames) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"con", "con_"}, {"NUL", "NUL_"},  {"Com1", "Com1_"},  {"lpt9", "lpt9_"},
      {"aux", "aux_"}, {"conx", "conx"}, {"com10", "com10"}, {"prn-1", "prn-1"},
  };
  for (const auto& [id, name] : cases) EXPECT_EQ(instance_dir(id).name(), name) << id;
}

}  // namespace
}  // namespace mirn
