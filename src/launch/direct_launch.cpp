#include "launch/direct_launch.h"

#include <future>

#include "accounts/minecraft_session.h"
#include "base/text.h"
#include "catalogue/java_runtime.h"
#include "catalogue/loader_install.h"
#include "catalogue/version_manifest.h"
#include "config/client_mod.h"
#include "config/settings_store.h"
#include "core/cancel.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "game/status.h"
#include "launch/direct_stages.h"
#include "launch/skin_step.h"

namespace mirn {
namespace {

using LoaderResult = Result<std::optional<InstalledLoader>>;

/// The Fabric and Quilt lookups run beside the version and Java stages. A launch that fails earlier drops the future
/// without waiting: the lookup finishes on its own and its files stay.
struct LoaderLookup {
  std::future<LoaderResult> result;
};

Result<LoaderLookup> start_loader_lookup(std::string kind, std::string mc) {
  auto promise = std::make_shared<std::promise<LoaderResult>>();
  LoaderLookup lookup{promise->get_future()};
  TRY(start_detached([promise, kind = std::move(kind), mc = std::move(mc), token = current_cancel_token()] {
        const CancelScope scope(token);
        promise->set_value(install_loader(kind, mc, Path(), [](std::string_view) {}));
      }).map_error(prefixed("loader lookup failed: ")));
  return lookup;
}

LoaderResult finish_loader_lookup(LoaderLookup& lookup) {
  try {
    return lookup.result.get();
  } catch (const std::future_error&) {
    // The lookup thread threw; its failure hook has the details.
    return fail("loader lookup failed");
  }
}

/// The version file on disk when it is whole, else the catalogue's.
Result<VersionJson> base_version(const std::string& mc) {
  if (const auto path = version_file_path(mc); path && is_file(*path)) {
    if (auto parsed = parse_version_json(*path); parsed && parsed->asset_index && !parsed->libraries.empty())
      return std::move(*parsed);
  }
  return load_version_json(mc);
}

Result<Path> version_jar(const std::string& id) {
  const auto folder = TRY(versions_dir().child(id));
  return folder.child(fmt::format("{}.jar", id));
}

bool installer_loader(std::string_view kind) { return kind == "forge" || kind == "neoforge"; }

}  // namespace

Result<void> download_tasks(std::vector<DownloadTask> tasks, std::size_t workers, std::string stage) {
  const auto progress = stage.empty() ? DownloadProgress() : status_progress(std::move(stage));
  return download_parallel(std::move(tasks), workers, progress);
}

Result<Path> choose_java(const std::string& java_path, const VersionJson& base) {
  if (!java_path.empty() && is_file(Path(java_path))) return Path(java_path);
  return ensure_java_runtime(runtime_component(base), status_progress("Downloading Java"));
}

Result<PreparedGame> prepare_game(const Profile& profile, const std::string& join) {
  PreparedGame game;
  game.account = TRY(valid_session().map_error(prefixed("Microsoft login: ")));
  game.settings = settings_snapshot();
  game.instance = instance_dir(profile.id);
  game.loader_text = profile.loader;
  game.join = join;
  apply_skins_before_launch(profile.id, game.account);
  emit_status(fmt::format("Loading Minecraft {}", profile.mc_version), 0, 1);

  const auto kind = normalize_loader(profile.loader);
  std::optional<LoaderLookup> lookup;
  if (kind == "fabric" || kind == "quilt") lookup = TRY(start_loader_lookup(kind, profile.mc_version));
  game.files_start = steady_now();

  game.base = TRY(base_version(profile.mc_version));
  game.java = TRY(choose_java(game.settings.java_path, game.base));
  game.client_jar = TRY(version_jar(game.base.id));
  if (game.base.downloads && game.base.downloads->client) {
    const auto& client = *game.base.downloads->client;
    game.tasks.push_back({client.url, game.client_jar, client.sha1, static_cast<std::int64_t>(client.size), {}});
    if (installer_loader(kind)) {
      // The installer patches the client jar, so it must be there first.
      emit_status(fmt::format("Downloading Minecraft {}", profile.mc_version), 0, 1);
      TRY(download_tasks(game.tasks, 1, {}));
    }
  }

  LoaderResult installed = std::optional<InstalledLoader>();
  if (lookup) {
    installed = finish_loader_lookup(*lookup);
  } else if (installer_loader(kind)) {
    emit_status("Installing the mod loader", 0, 1);
    installed = install_loader(kind, profile.mc_version, game.java, [](std::string_view line) { log_and_show(line); });
  } else {
    installed = install_loader(kind, profile.mc_version, game.java, [](std::string_view) {});
  }
  auto loader = TRY(std::move(installed));
  if (loader) {
    game.loader = std::move(loader->json);
    game.launch_version_id = std::move(loader->id);
  } else {
    game.launch_version_id = game.base.id;
  }
  game.game_jar = installer_loader(kind) ? TRY(version_jar(game.launch_version_id)) : game.client_jar;
  return game;
}

Result<void> launch_direct(const Profile& profile, const std::string& join) {
  auto game = TRY(prepare_game(profile, join));
  const auto& target = platform::game_target();
  const auto files = TRY(install_game_files(game, target));
  auto arguments = TRY(game_command_line(profile, game, files, target));
  return start_game(profile, game, std::move(arguments));
}

}  // namespace mirn
