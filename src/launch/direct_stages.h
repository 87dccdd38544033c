#pragma once

#include <string>
#include <vector>

#include "accounts/account_store.h"
#include "base/path.h"
#include "catalogue/libraries.h"
#include "catalogue/version_json.h"
#include "config/config.h"
#include "net/download.h"
#include "platform/clock.h"
#include "platform/machine.h"

// The stages of the direct route, in the order in which `launch_direct` runs them on the launch's worker thread. Each
// fails with the text that ends the launch; what was fetched stays on disk and counts as verified next time.

namespace mirn {

/// What the first stages hand on: the account, the version, Java and the mod loader.
struct PreparedGame {
  Account account;
  Config settings;
  Path instance;
  VersionJson base;
  VersionJson loader;  ///< All empty without a mod loader.
  std::string launch_version_id;
  Path java;
  Path client_jar;
  Path game_jar;
  std::vector<DownloadTask> tasks;  ///< The client jar's, when the version names one.
  Instant files_start;
  std::string loader_text;  ///< As the profile writes it.
  std::string join;
};

/// What the game's files stage hands to the command line.
struct GameFiles {
  /// Loader's first, then the version's that the loader does not replace; a loader version that inherits from
  /// none gives all.
  std::vector<Library> libraries;
  std::string class_path;
  Path natives;
  Path game_assets;
  std::string asset_index;
};

/// Account, version, Java runtime, client jar and mod loader. Sends the stages' `status` events.
Result<PreparedGame> prepare_game(const Profile& profile, const std::string& join);

/// The Java executable: the user's own when `java_path` names a file, else the version's managed runtime.
Result<Path> choose_java(const std::string& java_path, const VersionJson& base);

/// Runs the tasks on `workers` threads and reports each finished one under `stage`, unless `stage` is empty.
Result<void> download_tasks(std::vector<DownloadTask> tasks, std::size_t workers, std::string stage);

/// Libraries, game jar, assets and natives.
Result<GameFiles> install_game_files(PreparedGame& game, const platform::GameTarget& target);

/// The Java major version that runs the game: the `release` file of the user's own Java, else what the version asks.
unsigned game_java_major(const PreparedGame& game);

/// The arguments after the Java program.
Result<std::vector<std::string>> game_command_line(const Profile& profile, const PreparedGame& game,
                                                   const GameFiles& files, const platform::GameTarget& target);

/// Starts Java, hands it to its watchers and returns once it runs.
Result<void> start_game(const Profile& profile, const PreparedGame& game, std::vector<std::string> arguments);

}  // namespace mirn
