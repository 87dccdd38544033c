/*
 * Turns the gathered `GameArguments` into the argument list for Java. `build_game_command_line`
 * prepares the placeholder table, the heap size and the user's own options, then appends to one
 * vector in a fixed order: heap and collector, own options, logger, version JVM arguments, main
 * class, game arguments, launcher options. The order carries meaning, because Java hands whatever
 * follows the main class to the game. Texts from the version files pass through
 * `expand_placeholders`; the user's own options do not.
 */
#include "launch/command_line.h"

#include <re2/re2.h>

#include <algorithm>

#include "base/text.h"
#include "catalogue/libraries.h"
#include "config/extra.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/system_info.h"
#include "core/version.h"

namespace mirn {

namespace {

// Any Unicode white space, which RE2's \s (ASCII only) would miss.
const RE2& white_space() {
  static const RE2 pattern(R"([\t\n\x0B\f\r\x{85}\p{Z}]+)");
  return pattern;
}

const RE2& placeholder() {
  // Only letters and underscores form a key, so a text such as "${a1}" is no placeholder and stays
  // as written.
  static const RE2 pattern(R"(\$\{([a-zA-Z_]+)\})");
  return pattern;
}

// Cuts at each run of white space and drops empty pieces: "  -Da=1   -Db=2 " gives "-Da=1" and
// "-Db=2". Quotes have no meaning here, so a quoted value with a space is still cut in two.
std::vector<std::string> split_white_space(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  re2::StringPiece gap;
  while (from < text.size()) {
    const bool found = white_space().Match(text, from, text.size(), RE2::UNANCHORED, &gap, 1);
    const auto end = found ? static_cast<std::size_t>(gap.data() - text.data()) : text.size();
    if (end > from) pieces.emplace_back(text.substr(from, end - from));
    if (!found) break;
    from = end + gap.size();
  }
  return pieces;
}

// The profile's own value wins, then the automatic size if "ramAuto" is on, then the general
// setting.
std::int64_t heap_size_mb(const GameArguments& game) {
  if (game.profile->memory_mb > 0) return game.profile->memory_mb;
  if (extra_bool(*game.settings, "ramAuto"))
    return static_cast<std::int64_t>(recommended_memory_mb(game.physical_memory));
  return game.settings->memory_mb;
}

void add_archive_flags(std::vector<std::string>& arguments, const GameArguments& game) {
  // The JVM creates and refreshes the archive by itself from 19 on; older ones refuse the options.
  if (game.java_major < 19) return;
  arguments.emplace_back("-XX:+AutoCreateSharedArchive");
  arguments.push_back("-XX:SharedArchiveFile=" + (game.game_directory / ".quarlix-cds.jsa").text());
}

void add_collector_flags(std::vector<std::string>& arguments, const GameArguments& game, std::string_view preset,
                         std::int64_t heap, const std::vector<std::string>& own) {
  // The user's collector stands alone: no preset, start heap or archive flags are added beside it.
  if (std::ranges::any_of(own, chooses_collector)) return;
  if (preset == "zgc") {
    arguments.emplace_back("-XX:+UseZGC");
    // The option arrived with Java 21, and from 24 on ZGC has only the generational mode, so it is
    // passed just between them.
    if (game.java_major >= 21 && game.java_major <= 23) arguments.emplace_back("-XX:+ZGenerational");
    // The start heap must not exceed -Xmx or Java refuses to start. A heap of 2048 gives
    // -Xms2048M, one of 8192 gives -Xms4096M.
    arguments.push_back(fmt::format("-Xms{}M", std::min<std::int64_t>(heap, 4096)));
    arguments.emplace_back("-XX:-UsePerfData");
    add_archive_flags(arguments, game);
    return;
  }
  arguments.emplace_back("-XX:+UseG1GC");
  // With options of their own, or the "custom" preset, users get G1 without the tuning below. The
  // zgc branch above makes no such exception.
  if (!own.empty() || preset == "custom") return;
  arguments.push_back(fmt::format("-Xms{}M", std::min<std::int64_t>(heap, 2048)));
  // The unlock option has to come first, since Java rejects an experimental option such as
  // G1NewSizePercent that precedes it.
  for (const auto* flag :
       {"-XX:+UnlockExperimentalVMOptions", "-XX:+ParallelRefProcEnabled", "-XX:G1NewSizePercent=20",
        "-XX:G1ReservePercent=20", "-XX:-UsePerfData", "-XX:MaxGCPauseMillis=37", "-XX:G1HeapRegionSize=8M",
        "-XX:G1MixedGCCountTarget=4", "-XX:G1RSetUpdatingPauseTimePercent=5"})
    arguments.emplace_back(flag);
  add_archive_flags(arguments, game);
}

void append(std::vector<std::string>& to, std::vector<std::string> from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

void add_version_jvm_arguments(std::vector<std::string>& arguments, const GameArguments& game,
                               const PlaceholderTable& table, const platform::GameTarget& target) {
  // A version file without a JVM list says nothing of the natives folder or the class path, so
  // both are supplied here. The loader's list is appended in either case.
  if (!game.base->arguments.jvm.empty()) {
    append(arguments, expand_argument_entries(game.base->arguments.jvm, table, target));
  } else {
    arguments.push_back("-Djava.library.path=" + game.natives_directory.text());
    arguments.emplace_back("-cp");
    arguments.push_back(game.class_path);
  }
  append(arguments, expand_argument_entries(game.loader->arguments.jvm, table, target));
}

void add_version_game_arguments(std::vector<std::string>& arguments, const GameArguments& game,
                                const PlaceholderTable& table, const platform::GameTarget& target) {
  // The loader's single-line arguments replace those of the base game; the base line counts only
  // when the base has no argument list. An empty result selects the lists below.
  const auto& legacy = !game.loader->minecraft_arguments.empty() ? game.loader->minecraft_arguments
                       : game.base->arguments.game.empty()       ? game.base->minecraft_arguments
                                                                 : std::string();
  if (!legacy.empty()) {
    // Split before expanding: "--gameDir ${game_directory}" stays two arguments even when the
    // folder's path contains spaces.
    for (const auto& piece : split_white_space(legacy)) arguments.push_back(expand_placeholders(piece, table));
    return;
  }
  append(arguments, expand_argument_entries(game.base->arguments.game, table, target));
  append(arguments, expand_argument_entries(game.loader->arguments.game, table, target));
}

void add_launcher_game_options(std::vector<std::string>& arguments, const GameArguments& game) {
  // Only a vanilla profile gets the server this way, and an address that fails the check is left
  // out without stopping the launch.
  if (game.profile->vanilla && is_safe_join_address(game.join)) {
    arguments.emplace_back("--quickPlayMultiplayer");
    arguments.push_back(game.join);
  }
  const auto width = extra_i64(*game.settings, "resW");
  const auto height = extra_i64(*game.settings, "resH");
  // Width and height go together or not at all. An unset value reads as 0 and falls outside the
  // range, so the game then picks its own size.
  if (width >= 640 && width <= 7680 && height >= 360 && height <= 4320) {
    append(arguments, {"--width", std::to_string(width), "--height", std::to_string(height)});
  }
  if (extra_bool(*game.settings, "fullscreen")) arguments.emplace_back("--fullscreen");
}

// "2.0-beta9", "2.8.1" and `17"` to their first two numbers, each read from its leading digits.
std::pair<int, int> major_minor(std::string_view version) {
  const auto parts = split(version, '.');
  const auto number = [&](std::size_t index) {
    if (index >= parts.size()) return 0;
    const auto digits = parts[index].substr(0, parts[index].find_first_not_of("0123456789"));
    // At most six digits are accepted, which keeps the cast to int in range; longer or missing
    // digits count as 0.
    return digits.empty() || digits.size() > 6 ? 0 : static_cast<int>(parse_integer(digits).value_or(0));
  };
  return {number(0), number(1)};
}

}  // namespace

bool chooses_collector(std::string_view argument) {
  // The whole option must match: "-XX:+UseZGC" does, while "-XX:-UseG1GC" and
  // "-XX:+UseGCOverheadLimit" do not.
  static const RE2 pattern(R"(-XX:\+Use[A-Za-z]*GC)");
  return RE2::FullMatch(argument, pattern);
}

bool is_safe_join_address(std::string_view address) {
  // The colon admits a port. Spaces, slashes and the brackets of an IPv6 address are refused.
  return !address.empty() && address.size() <= 255 && std::ranges::all_of(address, [](char c) {
    return is_ascii_alphanumeric(c) || c == '.' || c == '-' || c == ':' || c == '_';
  });
}

bool extra_bool(const Config& settings, std::string_view key) {
  const auto& value = extra_setting(settings, key);
  // A value of another type counts as false, even the string "true".
  return value.is_boolean() && value.get<bool>();
}

std::string extra_string(const Config& settings, std::string_view key) {
  const auto& value = extra_setting(settings, key);
  return value.is_string() ? value.get<std::string>() : std::string();
}

std::int64_t extra_i64(const Config& settings, std::string_view key) {
  const auto& value = extra_setting(settings, key);
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  // Numbers above the signed range become 0 instead of wrapping to a negative value. Fractions
  // such as 1920.0 also give 0.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() <= INT64_MAX)
    return static_cast<std::int64_t>(value.get<std::uint64_t>());
  return 0;
}

// Copies the text between matches and puts each value in place of its placeholder. Searching
// resumes behind the placeholder in the source text, so a value that itself contains "${...}" is
// kept literally.
std::string expand_placeholders(std::string_view text, const PlaceholderTable& table) {
  std::string expanded;
  std::size_t from = 0;
  std::array<re2::StringPiece, 2> groups;
  while (placeholder().Match(text, from, text.size(), RE2::UNANCHORED, groups.data(), groups.size())) {
    const auto start = static_cast<std::size_t>(groups[0].data() - text.data());
    expanded.append(text.substr(from, start - from));
    if (const auto found = table.find(std::string_view(groups[1].data(), groups[1].size())); found != table.end())
      expanded += found->second;
    from = start + groups[0].size();
  }
  expanded.append(text.substr(from));
  return expanded;
}

std::vector<std::string> expand_argument_entries(const std::vector<ArgumentEntry>& entries,
                                                 const PlaceholderTable& table, const platform::GameTarget& target) {
  std::vector<std::string> arguments;
  for (const auto& entry : entries) {
    if (!rules_allow(entry.rules, {}, target)) continue;
    // Each value stays one argument, whatever spaces its expansion brings in.
    for (const auto& value : entry.values) arguments.push_back(expand_placeholders(value, table));
  }
  return arguments;
}

unsigned required_java_major(const VersionJson& version) {
  const auto major = version.java_version ? version.java_version->major_version : 0;
  // A missing entry and an explicit 0 are treated alike.
  return major == 0 ? 8 : static_cast<unsigned>(major);
}

// The first line with the key decides. JAVA_VERSION="1.8.0_392" loses its opening quote, is read
// as 1 and 8, and gives 8; "17.0.2" gives 17. The "=" in the key keeps longer names such as
// JAVA_VERSION_DATE from matching.
unsigned java_major_from_release(std::string_view release_text) {
  constexpr std::string_view kKey = "JAVA_VERSION=";
  for (const auto line : split_lines(release_text)) {
    if (!trim(line).starts_with(kKey)) continue;
    auto value = trim(trim(line).substr(kKey.size()));
    if (value.starts_with('"')) value.remove_prefix(1);
    const auto [major, minor] = major_minor(value);
    // Before 9 the number read "1.8.0_392".
    return static_cast<unsigned>(major == 1 ? minor : std::max(major, 0));
  }
  return 0;
}

bool has_vulnerable_logger(const std::vector<Library>& libraries) {
  constexpr std::string_view kCore = "org.apache.logging.log4j:log4j-core:";
  return std::ranges::any_of(libraries, [&](const Library& library) {
    if (!library.name.starts_with(kCore)) return false;
    // "2.0-beta9" reads as 2 and 0 and counts as older; "2.17.1" reads as 2 and 17 and does not.
    const auto [major, minor] = major_minor(std::string_view(library.name).substr(kCore.size()));
    return major == 2 && minor < 16;
  });
}

// The (?s) lets the dot cross line breaks, so a "${" on a later line of a message is found too.
// Such a message is missing from both the console and the log; others go on to the level check.
std::string_view logging_configuration_text() {
  // The filter sees the formatted message before any layout can look it up. 2.0-beta9 knows no rolling
  // appender by this name nor "nolookups", so the file is rewritten at each start as the game's own one is.
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<Configuration status="WARN">
  <Appenders>
    <Console name="SysOut" target="SYSTEM_OUT">
      <PatternLayout pattern="[%d{HH:mm:ss}] [%t/%level]: %msg%n"/>
    </Console>
    <File name="File" fileName="logs/latest.log" append="false">
      <PatternLayout pattern="[%d{HH:mm:ss}] [%t/%level]: %msg%n"/>
    </File>
  </Appenders>
  <Loggers>
    <Root level="info">
      <filters>
        <RegexFilter regex="(?s).*\$\{.*" onMatch="DENY" onMismatch="NEUTRAL"/>
      </filters>
      <AppenderRef ref="SysOut"/>
      <AppenderRef ref="File"/>
    </Root>
  </Loggers>
</Configuration>
)";
}

Result<Path> provide_logging_configuration() {
  const auto file = data_dir() / "log4j-no-lookups.xml";
  // A file that cannot be read counts as empty, thus different, and is written. Equal content is
  // left untouched.
  if (read_file(file).value_or("") != logging_configuration_text())
    TRY(replace_file(file, logging_configuration_text()));
  return file;
}

// The class path is inserted already joined, so it has to be complete in `game` before this call.
// "auth_session" carries the same token as "auth_access_token".
PlaceholderTable placeholder_table(const GameArguments& game, const platform::GameTarget& target) {
  return {
      {"auth_player_name", game.player_name},
      {"version_name", game.launch_version_id},
      {"game_directory", game.game_directory.text()},
      {"assets_root", game.assets_root.text()},
      {"game_assets", game.game_assets.text()},
      {"assets_index_name", game.asset_index},
      {"auth_uuid", game.uuid},
      {"auth_access_token", game.access_token},
      {"auth_session", game.access_token},
      {"auth_xuid", game.xuid},
      {"clientid", ""},
      {"user_type", "msa"},
      {"user_properties", "{}"},
      {"version_type", "release"},
      {"natives_directory", game.natives_directory.text()},
      {"launcher_name", "quarlix-launcher"},
      {"launcher_version", std::string(launcher_version())},
      {"classpath", game.class_path},
      {"classpath_separator", std::string(1, target.class_path_separator)},
      {"library_directory", game.libraries_directory.text()},
  };
}

// Reads through the four pointers of `game` without checking them, so all must be set, the loader
// too when the game has none.
std::vector<std::string> build_game_command_line(const GameArguments& game, const platform::GameTarget& target) {
  const auto table = placeholder_table(game, target);
  const auto heap = heap_size_mb(game);
  const auto own = split_white_space(game.settings->jvm_args);
  auto preset = extra_string(*game.settings, "gcPreset");
  // Below 15 the collector is experimental and needs options of its own; G1 serves those games well.
  if (preset == "zgc" && game.java_major < 15) preset.clear();

  std::vector<std::string> arguments{fmt::format("-Xmx{}M", heap)};
  add_collector_flags(arguments, game, preset, heap, own);
  // The user's options follow the launcher's because Java takes the last of a repeated option:
  // "-Xmx6G" here overrides an earlier -Xmx4096M.
  arguments.insert(arguments.end(), own.begin(), own.end());
  if (game.vulnerable_logger) {
    // Log4j knows this property only from 2.10 on; for older releases the configuration file does
    // the work.
    arguments.emplace_back("-Dlog4j2.formatMsgNoLookups=true");
    arguments.push_back("-Dlog4j.configurationFile=" + game.logging_configuration.text());
  }
  add_version_jvm_arguments(arguments, game, table, target);
  // Everything before this point is for Java, everything after it for the game.
  arguments.push_back(!game.loader->main_class.empty() ? game.loader->main_class : game.base->main_class);
  add_version_game_arguments(arguments, game, table, target);
  add_launcher_game_options(arguments, game);
  return arguments;
}

}  // namespace mirn
