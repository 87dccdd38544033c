#include "server/ui_state_script.h"

#include "base/text.h"
#include "config/ui_state.h"
#include "core/files.h"

namespace mirn {

std::string ui_state_script() {
  const auto text = read_file(ui_state_path());
  auto state = text && is_valid_utf8(*text) ? parse_json(*text) : Result<Json>(Json());
  if (!state || !state->is_object()) state = Json::object();
  // A text holding "</script>" must not end the script element that the page may inline it into.
  const auto data = replace_all(to_json_text(*state), "</", "<\\/");
  return "(function(){try{var d=" + data +
         ";for(var k in d){if(typeof d[k]==='string'&&localStorage.getItem(k)!==d[k])localStorage.setItem(k,d[k]);}"
         "window.__uiStateLoaded=true;}catch(e){}})();";
}

}  // namespace mirn
