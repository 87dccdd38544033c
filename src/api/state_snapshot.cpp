/*
 * Gathers the launcher's current state into one JSON object for the page, and also offers the chat
 * part alone. Small helpers turn built-in tables and the official launcher's account files into
 * JSON, and the builder joins them with what the other modules report. The settings and the
 * community address are each read once at the start, while the other sources are asked one after
 * another and may change in between. A request that changes settings goes through the same
 * builder, but only after its change has succeeded.
 */
#include "api/state_snapshot.h"

#include "accounts/account_store.h"
#include "base/text.h"
#include "community/backend.h"
#include "config/builtin.h"
#include "config/client_mod.h"
#include "config/config_json.h"
#include "config/settings_store.h"
#include "core/deployment.h"
#include "core/files.h"
#include "core/main_window_state.h"
#include "core/paths.h"
#include "core/version.h"
#include "game/registry.h"
#include "launch/launch_request.h"
#include "updater/update_state.h"

namespace mirn {
namespace {

// Keeps the order of the built-in table, so the page receives the mods in that order.
Json recommended_mods() {
  Json mods = Json::array();
  for (const auto& mod : kRecommendedMods) {
    Json entry = Json::object();
    entry["slug"] = mod.slug;
    entry["name"] = mod.name;
    entry["description"] = mod.description;
    entry["default"] = mod.on_by_default;
    mods.push_back(std::move(entry));
  }
  return mods;
}

Json mod_loaders() {
  static constexpr std::pair<std::string_view, std::string_view> kLoaders[] = {
      {"vanilla", "Vanilla"}, {"fabric", "Fabric"}, {"quilt", "Quilt"}, {"forge", "Forge"}, {"neoforge", "NeoForge"}};
  Json loaders = Json::array();
  for (const auto& [id, name] : kLoaders) {
    Json entry = Json::object();
    entry["id"] = id;
    entry["name"] = name;
    loaders.push_back(std::move(entry));
  }
  return loaders;
}

// The name of the profile that the official launcher has signed in, from the active account when it has one.
std::string official_name_in(const Json& document) {
  // Anything but an object under "accounts" ends the search with an empty name, so the loop below
  // walks over an object only.
  const auto& accounts = member(document, "accounts");
  if (!accounts.is_object()) return {};
  const auto name_of = [](const Json& account) -> std::string {
    return text_at(member(account, "minecraftProfile"), "name");
  };
  const auto& active = text_at(document, "activeAccountLocalId");
  // The active account wins when it has a profile name. Otherwise the first account with one is
  // taken: if the active id belongs to an account without a name and a second account is called
  // "Sam", the result is "Sam".
  if (auto name = name_of(member(accounts, active)); !name.empty()) return name;
  for (const auto& [id, account] : accounts.items()) {
    if (auto name = name_of(account); !name.empty()) return name;
  }
  return {};
}

// The Microsoft Store file is asked first. The second file is read only when the first is missing,
// is no JSON object or names nobody; when neither gives a name, the result is empty.
std::string official_name() {
  const auto folder = base_dir() / ".minecraft";
  for (const auto& file : {folder / "launcher_accounts_microsoft_store.json", folder / "launcher_accounts.json"}) {
    const auto document = read_json_file(file);
    if (!document || !document->is_object()) continue;
    if (auto name = official_name_in(*document); !name.empty()) return name;
  }
  return {};
}

}  // namespace

Json chat_state(const std::string& backend) {
  Json chat = Json::object();
  // Fetched once, so that the flag, the name and the uuid describe the same login even if the
  // player signs out meanwhile.
  const auto login = community_login();
  chat["loggedIn"] = login.has_value();
  if (login) {
    chat["name"] = login->name;
    chat["uuid"] = login->uuid;
  }
  chat["backendUrl"] = backend;
  return chat;
}

Json chat_state() { return chat_state(community_base_url()); }

Json build_state_snapshot() {
  const auto config = settings_snapshot();
  // Also handed to chat_state below, so that the snapshot's own backendUrl and the one inside
  // "chat" agree.
  const auto backend = community_base_url();

  Json state = Json::object();
  state["config"] = config_to_value(config);
  state["optionalMods"] = recommended_mods();
  state["requiredMods"] = Json::array({"fabric-api", "cloth-config", "ukulib", "ukus-armor-hud"});
  // One call supplies both the current account and the list, so the two match. It is not const
  // because both parts are moved out of it.
  auto accounts = accounts_view();
  state["account"] = std::move(accounts["account"]);
  state["accounts"] = std::move(accounts["accounts"]);
  state["launching"] = launch_in_progress();
  state["gameRunning"] = !game_running_or_starting().empty();
  state["version"] = launcher_version();
  // The first entry of the version list is the one reported as mcVersion, so the order of that
  // list matters and it must not be empty.
  state["mcVersion"] = kClientModVersions.front();
  state["quarlixVersions"] = Json::array();
  for (const auto version : kClientModVersions) state["quarlixVersions"].push_back(version);
  state["loaders"] = mod_loaders();
  state["host"] = deployment_text("communityServer");
  state["dataDir"] = data_dir().text();
  state["officialName"] = official_name();
  state["maximized"] = main_window_maximized();
  state["customFrame"] = custom_frame();
  state["pageRecovered"] = page_recovered();
  state["backendUrl"] = backend;
  // The store, the wardrobe's cosmetics and the stats use the deployment's backend alone.
  state["communityServices"] = !builtin_community_url().empty();
  state["chat"] = chat_state(backend);
  state["update"] = update_state();
  state["game"] = game_state_payload();
  // Deployment values the page needs: the partner community's server and the player-head service.
  state["partnerHost"] = deployment_text("tesmoorServer");
  state["avatarUrl"] = deployment_text("avatarUrl");
  state["partnerApplyUrl"] = deployment_text("partnerApplyUrl");
  return state;
}

Reply state_after(Result<void> changed) {
  // Leaves with the change's error before a snapshot is built. The change itself is already over
  // here, since its result is the argument.
  TRY(changed);
  return build_state_snapshot();
}

}  // namespace mirn
