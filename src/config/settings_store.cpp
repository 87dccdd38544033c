#include "config/settings_store.h"

#include "config/config_json.h"
#include "config/unreadable_settings.h"
#include "core/files.h"
#include "core/paths.h"

namespace mirn {
namespace {

Guarded<Config>& store() {
  // Other first users wait here until the one load has finished.
  static Guarded<Config> settings(load_config());
  return settings;
}

}  // namespace

SettingsLock lock_settings() { return store().lock(); }

Config settings_snapshot() { return store().copy(); }

Path config_path() { return data_dir() / "config.json"; }

Result<void> save_config(const Config& config) {
  TRY(keep_unreadable_settings_before_save());
  return replace_file(config_path(), write_config_json(config));
}

}  // namespace mirn
