#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/path.h"
#include "catalogue/version_json.h"
#include "config/config.h"
#include "platform/machine.h"

// The Java command line of a game, without the Java program itself. Pure: the machine comes in as a `GameTarget`,
// so Windows command lines are built and tested everywhere. Nothing here fails; bad values only leave arguments out.

namespace mirn {

/// Everything the argument stage reads, gathered by the earlier stages of a launch.
struct GameArguments {
  const Profile* profile = nullptr;
  const Config* settings = nullptr;
  const VersionJson* base = nullptr;
  const VersionJson* loader = nullptr;  ///< All empty for a game without a mod loader.
  std::string launch_version_id;
  std::string player_name;
  std::string uuid;
  std::string xuid;
  std::string access_token;
  Path game_directory;
  Path assets_root;
  Path game_assets;
  std::string asset_index;
  Path natives_directory;
  Path libraries_directory;
  std::string class_path;
  std::string join;
  unsigned java_major = 8;
  std::uint64_t physical_memory = 0;  ///< Bytes; decides the heap when the settings ask for it.
  /// Our logging configuration, passed when the class path holds a logger that runs lookups in messages.
  Path logging_configuration;
  bool vulnerable_logger = false;
};

using PlaceholderTable = std::map<std::string, std::string, std::less<>>;

/// 1 to 255 characters of ASCII letters, digits, '.', '-', ':' and '_'.
bool is_safe_join_address(std::string_view address);

/// Whether an option chooses a garbage collector; a second one makes Java refuse to start.
bool chooses_collector(std::string_view argument);

bool extra_bool(const Config& settings, std::string_view key);
std::string extra_string(const Config& settings, std::string_view key);
std::int64_t extra_i64(const Config& settings, std::string_view key);

/// "${key}" becomes the table's value, or nothing for a key that the table lacks. Values are not scanned again.
std::string expand_placeholders(std::string_view text, const PlaceholderTable& table);
/// The texts of every entry whose rules allow it on `target` with no features, expanded.
std::vector<std::string> expand_argument_entries(const std::vector<ArgumentEntry>& entries,
                                                 const PlaceholderTable& table, const platform::GameTarget& target);

/// The Java major version that a version file asks for: its `javaVersion`, else 8.
unsigned required_java_major(const VersionJson& version);
/// The major version from a runtime's `release` file (JAVA_VERSION="17.0.2" or "1.8.0_392"); 0 when it has none.
unsigned java_major_from_release(std::string_view release_text);

/// True when the libraries hold a log4j-core older than 2.16, whose messages can run lookups.
bool has_vulnerable_logger(const std::vector<Library>& libraries);
/// Our logging configuration: plain lines on the console and in logs/latest.log, and no message that holds "${".
/// Uses only what the oldest log4j 2 that the game shipped knows.
std::string_view logging_configuration_text();
/// Writes it into the data folder unless it is there already; returns its path. Fails with the write error. Any
/// thread; launches of two games write the same bytes.
Result<Path> provide_logging_configuration();

PlaceholderTable placeholder_table(const GameArguments& game, const platform::GameTarget& target);
std::vector<std::string> build_game_command_line(const GameArguments& game, const platform::GameTarget& target);

}  // namespace mirn
