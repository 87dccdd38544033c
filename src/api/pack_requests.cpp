/*
 * Takes packs in piece by piece and hands out exports and news. An import is begun, fed in chunks
 * under its token and then finished or aborted.
 */
#include "api/request.h"
#include "api/state_snapshot.h"
#include "community/remote_config.h"
#include "config/settings_changes.h"
#include "mods/pack_export.h"
#include "mods/pack_upload.h"

namespace mirn {
namespace {

Reply finish_import_request(const std::string& token, const std::string& target) {
  // The card the file was dropped on becomes the selected profile, so the page shows where it went.
  if (!target.empty()) {
    if (auto selected = select_profile(target); !selected) {
      // The import ends here if the target cannot be selected, so it is aborted rather than left
      // open under its token.
      abort_import(token);
      return Failure(std::move(selected.error()));
    }
  }
  const auto id = TRY(finish_import(token, target));
  return Json{{"id", id}, {"state", build_state_snapshot()}};
}

}  // namespace

// Chunks and the finish share one lane per token, so a finish waits for the chunks sent before it.
// An abort has no lane and does not wait for queued chunks.
RequestTable pack_requests() {
  return {
      {"importBegin", [](const std::string& name, std::int64_t size) { return begin_import(name, size); }},
      {"importChunk",
       [](const std::string& token, const std::string& data) { return append_import_chunk(token, data); },
       {"packImport", true}},
      {"importFinish", finish_import_request, {"packImport", true}},
      {"importAbort", [](const std::string& token) { abort_import(token); }},
      {"exportProfile", [](const std::string& profile_id) { return export_profile(profile_id); }},
      {"exportCopy", [] { return copy_export(); }},
      {"exportReveal", [] { return reveal_export(); }},
      {"news", [] { return news_items(); }},
  };
}

}  // namespace mirn
