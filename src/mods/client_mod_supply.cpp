#include "mods/client_mod_supply.h"

#include "config/settings_store.h"
#include "core/deployment.h"
#include "core/log.h"

namespace mirn {

// Until the release supply arrives, only the case without any source is handled: the profile then plays without
// the client mod, as it would in a deployment that has none.
Result<void> provide_client_mod(const Path& /*mods_folder*/, ManagedMods& /*managed*/, std::string_view /*mc_version*/,
                                const MessageSink& /*sink*/) {
  {
    const auto settings = lock_settings();
    if (!settings->mod_update_url.empty() || !settings->mod_jar_path.empty()) {
      return fail("this build cannot supply the client mod yet");
    }
  }
  if (!deployment_text("backendUrl").empty()) return fail("this build cannot supply the client mod yet");
  log_line("Mirn Client: no source configured, the game starts without it");
  return {};
}

}  // namespace mirn
