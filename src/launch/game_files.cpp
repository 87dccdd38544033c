/*
 * Puts the files a launch needs on disk and returns where they are: libraries, game jar, assets,
 * natives and the class path. install_game_files runs these steps in order, and a step that fails
 * through TRY ends the install with its error. One resolved library list serves the downloads, the
 * natives and the class path, so the three agree.
 */
#include "base/text.h"
#include "catalogue/assets.h"
#include "catalogue/game_services.h"
#include "catalogue/libraries.h"
#include "catalogue/natives.h"
#include "core/cancel.h"
#include "core/files.h"
#include "core/paths.h"
#include "game/status.h"
#include "launch/class_path.h"
#include "launch/direct_stages.h"

namespace mirn {
namespace {

constexpr std::size_t kLibraryWorkers = 8;
constexpr std::uint64_t kAssetMarkerAge = 259'200;

Result<void> download_libraries(std::vector<DownloadTask> tasks) {
  emit_status("Downloading libraries", 0, tasks.size());
  return download_tasks(std::move(tasks), kLibraryWorkers, "Downloading libraries");
}

Result<void> provide_game_jar(const PreparedGame& game) {
  if (game.game_jar == game.client_jar || file_is_verified(game.game_jar, {}, 0)) return {};
  // The result can be ignored because a folder that is still missing makes the copy below fail,
  // and that error is reported.
  std::ignore = create_directories(game.game_jar.parent());
  return copy_file(game.client_jar, game.game_jar).map_error(prefixed("game jar: "));
}

Result<Path> natives_folder(const std::string& launch_version_id) {
  const auto folder = TRY(versions_dir().child(launch_version_id));
  return folder / "natives";
}

}  // namespace

Result<GameFiles> install_game_files(PreparedGame& game, const platform::GameTarget& target) {
  GameFiles files;
  // A loader version that inherits from none, as the oldest Forge wrote them, lists the game's libraries itself.
  const bool standalone = game.launch_version_id != game.base.id && game.loader.inherits_from.empty();
  // A launch of the plain game has launch_version_id equal to base.id, so it takes the merge even
  // when inherits_from is empty.
  files.libraries = standalone ? game.loader.libraries : merge_libraries(game.loader.libraries, game.base.libraries);
  const auto libraries = libraries_dir();
  const auto library_list = TRY(library_files(files.libraries, libraries, target));
  const auto host = game_service_url(GameService::kLibraries).value_or("");
  // The libraries join whatever downloads already wait in game.tasks, and all run as one batch.
  for (const auto& file : library_list) game.tasks.push_back(library_task(file, libraries, host));
  TRY(download_libraries(std::move(game.tasks)));
  // A moved-from vector has no specified content; clearing it makes sure that no task stays
  // queued.
  game.tasks.clear();

  TRY(provide_game_jar(game));

  files.asset_index = TRY(install_assets(game.base, kAssetMarkerAge, download_parallel_assets));
  // When no folder of legacy assets comes back, the game gets the shared assets folder.
  files.game_assets = materialize_legacy_assets(files.asset_index, game.instance).value_or(assets_dir());

  files.natives = TRY(natives_folder(game.launch_version_id));
  // Natives are unpacked from the library files, so this has to follow the downloads.
  TRY(extract_natives(library_list, files.natives, target));
  files.class_path = class_path_text(library_list, game.game_jar, target);
  return files;
}

}  // namespace mirn
