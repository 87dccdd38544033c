/*
 * Stops a game in two phases: under the registry lock it marks the record and copies the job and
 * the process id, and with the lock released it ends the processes.
 */
#include "launch/stop_game.h"

#include "core/ui_events.h"
#include "game/registry.h"
#include "launch/game_watchers.h"
#include "platform/processes.h"

namespace mirn {

Result<void> terminate_game_job(platform::Job& job) { return job.terminate(); }

Result<void> stop_game(const std::string& requested) {
  std::string profile;
  std::shared_ptr<platform::Job> job;
  platform::ProcessId pid = 0;
  {
    auto games = lock_game_registry();
    profile = requested.empty() ? primary_game_profile(*games) : requested;
    auto* record = find_active_game(*games, profile);
    if (!record) return {};
    record->stop_requested = true;
    record->cancel.cancel();
    record->detail = "Stopping…";
    // The shared pointer keeps the job alive after the lock is gone, even if the record is dropped
    // meanwhile.
    job = record->job;
    pid = record->pid;
  }
  if (pid == 0) {
    emit_page_event("gameState", game_state_payload());
    return {};
  }
  // Without a job, the process id is the only handle left on the game.
  const auto ended = job ? terminate_game_job(*job) : platform::kill_process_tree(pid);
  if (!ended) return fail("could not stop Minecraft: {}", ended.error().text);
  // Like a line of the game, so that the page's console shows it too.
  process_game_lines(profile, {"[Launcher] Minecraft was stopped"});
  return {};
}

}  // namespace mirn
