/*
 * Brings the skins up to date in two steps: the upload for the account, then a copy of the
 * profile's saved image over the cached texture of the account's skin. The copy comes second
 * because its target is named after the texture address that the session server reports at that
 * moment. A failure in either step becomes a shown log line, so the caller gets no result.
 */
#include "launch/skin_step.h"

#include "accounts/player_skins.h"
#include "accounts/skin_library.h"
#include "base/text.h"
#include "core/deployment.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/ui_events.h"
#include "net/download.h"
#include "net/http.h"

namespace mirn {

Result<void> apply_saved_local_skin(std::string_view profile_id, const Account& account) {
  const auto player = TRY(saved_skin_player(profile_id));
  if (!player) return {};
  if (!is_player_name(*player)) return fail("saved skin is invalid");
  const auto& host = deployment_text("sessionServerUrl");
  if (host.empty()) return fail("deployment.json has no sessionServerUrl");
  const auto profile =
      TRY(http_get_json(fmt::format("{}/session/minecraft/profile/{}", host, replace_all(account.uuid, "-", ""))));
  const auto textures = decode_textures_property(profile);
  const Json::json_pointer at("/textures/SKIN/url");
  // Asked with `contains` first, since `at` throws for a profile that has no skin entry.
  const auto url = textures.contains(at) ? as_text(textures.at(at)) : std::string();
  if (url.empty()) return fail("account skin texture not found");
  const auto folder = assets_dir() / "skins";
  TRY(create_directories(folder));
  // Another texture address gives another digest, and so another file: an address from before the
  // upload would miss.
  const auto target = TRY(folder.child(digest_of(platform::DigestKind::kSha1, url) + ".png"));
  return copy_file_atomic(saved_skin_image_path(profile_id), target);
}

void apply_skins_before_launch(std::string_view profile_id, const Account& account) {
  const auto uploaded = upload_skin(account);
  if (!uploaded) {
    log_and_show(fmt::format("Skin change failed, keeping the current skin: {}", uploaded.error().text));
  } else if (*uploaded) {
    log_and_show(fmt::format("Skin changed to {}", **uploaded));
  }
  // Runs after a failed upload too. Success also covers a profile without a saved skin, so the
  // player is read again before a line says that one was applied.
  if (const auto applied = apply_saved_local_skin(profile_id, account); !applied) {
    log_and_show(fmt::format("Saved skin could not be applied locally: {}", applied.error().text));
  } else if (const auto player = saved_skin_player(profile_id); player && *player && !(*player)->empty()) {
    log_and_show(fmt::format("Applied saved local skin from {}", **player));
  }
}

}  // namespace mirn
