/*
 * Applies the one-click fixes: apply_fix checks the profile, holds off its launches and then picks
 * a helper by code. Each helper changes what a later start reads and returns one notice in English
 * and German. An unknown code changes nothing.
 */
#include "api/fixes.h"

#include <algorithm>

#include "catalogue/install_markers.h"
#include "config/settings_changes.h"
#include "config/settings_store.h"
#include "launch/launch_request.h"
#include "net/download.h"
#include "platform/machine.h"

namespace mirn {
namespace {

Json messages(std::string en, std::string de) { return Json{{"en", std::move(en)}, {"de", std::move(de)}}; }

Result<Json> use_managed_java() {
  // The lock lasts through the save, so no other holder can change the settings between the edit
  // and the write.
  auto settings = lock_settings();
  settings->java_path.clear();
  TRY(save_config(*settings));
  return messages("The next start will use managed Java.", "Beim nächsten Start wird verwaltetes Java verwendet.");
}

Result<Json> raise_memory(const std::string& profile_id) {
  const auto total = platform::memory_status().total_bytes;
  // Zero stands for a failed reading; without this check the clamp would turn it into 1024 MB.
  if (total == 0) return fail("System memory could not be read");
  const auto size = TRY(raise_profile_memory(profile_id, wanted_memory_mb(total)));
  return messages(fmt::format("Memory set to {} MB. Try starting again.", size),
                  fmt::format("Arbeitsspeicher auf {} MB gesetzt. Versuche den Start erneut.", size));
}

Json verify_on_next_start() {
  clear_verified_cache();
  // Without this the runtimes and the assets would still count as complete and go unchecked.
  forget_install_markers();
  return messages("Managed files will be verified on the next start.",
                  "Verwaltete Dateien werden beim nächsten Start geprüft.");
}

}  // namespace

std::int64_t wanted_memory_mb(std::uint64_t total_bytes) {
  // The divisor is 2 * 1024 * 1024, which halves and converts to MiB in one step: 16 GiB gives
  // 8192, 3 GiB gives 1536, and 1 GiB gives 512, which is raised to 1024.
  return static_cast<std::int64_t>(std::clamp<std::uint64_t>(total_bytes / 2'097'152, 1024, 8192));
}

Result<Json> apply_fix(const std::string& code, const std::string& profile_id) {
  if (!find_profile(settings_snapshot(), profile_id)) return fail("unknown profile");
  // Held while the fix changes what the profile's next start reads.
  const auto hold = hold_off_launches_of(profile_id);
  if (!hold) return fail("Stop Minecraft before applying this fix");
  if (code == "java") return use_managed_java();
  if (code == "memory") return raise_memory(profile_id);
  if (code == "verify") return verify_on_next_start();
  return fail("This fix requires a manual action");
}

}  // namespace mirn
