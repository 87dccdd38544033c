#include "app/background_services.h"

#include "app/open_request_watcher.h"
#include "app/power_save.h"
#include "community/backend.h"
#include "community/chat_sync.h"
#include "community/discord.h"
#include "community/remote_config.h"
#include "community/sign_in.h"
#include "config/brand_and_shop_files.h"
#include "config/builtin.h"
#include "config/settings_store.h"
#include "core/threads.h"
#include "launch/bedrock.h"
#include "launch/client_settings_sync.h"
#include "mods/client_mod_supply.h"
#include "overlay/overlay_mode.h"
#include "updater/shortcuts.h"
#include "updater/update_check.h"
#include "updater/update_state.h"

namespace mirn {
namespace {

// The client mod reads the brand from this file; the lock keeps it in step with a brand change being saved.
void write_current_brand_file() {
  const auto settings = lock_settings();
  write_brand_file(settings->brand);
}

BedrockPlay bedrock_play() { return {!find_bedrock_process().empty(), bedrock_process_start()}; }

}  // namespace

void start_background_services() {
  write_current_brand_file();
  run_in_background(maintain_shortcuts);
  if (community_login()) start_chat_sync();
  run_in_background(watch_client_release);
  run_in_background([] { remote_config_loop([] { std::ignore = check_update_once(false); }, startup_check_flag()); });
  run_in_background(power_save_loop);
  // Before the presence starts: the player may have switched it off in the game after the launcher last ran.
  sync_client_settings(std::string(kBuiltinProfileId));
  start_discord_presence(bedrock_play);
  run_in_background(watch_bedrock_for_overlay);
  run_in_background(community_login_loop);
  run_in_background(open_request_watcher);
}

}  // namespace mirn
