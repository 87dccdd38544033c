/*
 * Checks the script that copies saved state into the browser's local storage: first its text for
 * various state files, then its delivery through the request handler. The script writes just the
 * string values that differ from what is stored and then sets a flag.
 */
#include "server/ui_state_script.h"

#include "config/ui_state.h"
#include "server/ui_request.h"
#include "support/support.h"

namespace mirn {
namespace {

using UiStateScript = TempFolderTest;

TEST_F(UiStateScript, CarriesTheFileAsItIsOrAnEmptyState) {
  // Doubled braces are literal ones in a format string, so the single pair after d= is where the
  // data goes.
  const auto script_with = [](std::string_view data) {
    return fmt::format(
        "(function(){{try{{var d={};for(var k in d){{if(typeof d[k]==='string'&&localStorage.getItem(k)!==d[k])"
        "localStorage.setItem(k,d[k]);}}window.__uiStateLoaded=true;}}catch(e){{}}}})();",
        data);
  };
  EXPECT_EQ(ui_state_script(), script_with("{}")) << "no file";
  // The first row keeps the key order, drops spaces, shortens 1.50 to 1.5 and escapes the slash of
  // the closing script tag, so that the text cannot end a script element. An array, cut-off JSON
  // and invalid UTF-8 each give the empty state.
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

TEST_F(UiStateScript, IsServedAtItsExactPathAndNeverCached) {
  must(write_file(ui_state_path(), R"({"mirn.a":"b"})"));
  // The query is ignored and %2D is decoded to a hyphen before the path is compared.
  for (const auto* target : {"/ui-state.js", "/ui-state.js?t=1", "/ui%2Dstate.js"}) {
    const auto answer = handle_ui_request("127.0.0.1:47629", target, 47629);
    EXPECT_EQ(answer.status, 200) << target;
    EXPECT_EQ(answer.body, ui_state_script()) << target;
    EXPECT_EQ(answer.headers, (std::vector{ui_header("Content-Type", "text/javascript; charset=utf-8"),
                                           ui_header("Cache-Control", "no-store")}));
  }
  EXPECT_NE(handle_ui_request("127.0.0.1:47629", "/ui-state.jsx", 47629).body, ui_state_script());
  // The host check covers this generated script as well as the embedded files.
  EXPECT_EQ(handle_ui_request("evil.example", "/ui-state.js", 47629).status, 403);
}

}  // namespace
}  // namespace mirn
