#include "server/ui_state_script.h"

#include "config/ui_state.h"
#include "support/support.h"

namespace mirn {
namespace {

using UiStateScript = TempFolderTest;

TEST_F(UiStateScript, CarriesTheFileAsItIsOrAnEmptyState) {
  const auto script_with = [](std::string_view data) {
    return fmt::format(
        "(function(){{try{{var d={};for(var k in d){{if(typeof d[k]==='string'&&localStorage.getItem(k)!==d[k])"
        "localStorage.setItem(k,d[k]);}}window.__uiStateLoaded=true;}}catch(e){{}}}})();",
        data);
  };
  EXPECT_EQ(ui_state_script(), script_with("{}")) << "no file";
  const struct {
    std::string_view file;
    std::string_view data;
  } cases[] = {
      {R"({ "mirn.b": "x</script>", "mirn.a": 1.50 })", R"({"mirn.b":"x<\/script>","mirn.a":1.5})"},
      {R"(["mirn.a"])", "{}"},
      {R"({"mirn.a": )", "{}"},
      {"{\"mirn.a\": \"\xff\"}", "{}"},
  };
  for (const auto& [file, data] : cases) {
    must(write_file(ui_state_path(), file));
    EXPECT_EQ(ui_state_script(), script_with(data)) << file;
  }
}

}  // namespace
}  // namespace mirn
