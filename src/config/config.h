#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/record.h"

// The records of config.json. Each names its keys once, in file order; the member initialisers are the values of a
// missing key. `Config`, `Profile` and `HostedServer` keep the keys they do not name, so that what a newer or older
// launcher wrote survives a save; `Partner` and `OverlayConfig` drop them.

namespace mirn {

/// What the in-game overlay shows. Values outside their ranges are read as they are; `sanitize_overlay_config`
/// repairs them.
struct OverlayConfig {
  bool enabled = false;
  bool keystrokes = true;
  bool cps = true;
  bool crosshair = false;
  bool clock = true;
  bool session = true;
  bool server_status = true;
  bool notifications = true;
  bool hide_from_record = false;
  double scale = 1.0;
  std::string cross_style = "cross";
  std::string cross_color = "#ffffff";
  std::int64_t cross_size = 12;
  std::string accent = "#a259ff";

  void describe(Fields& fields) {
    fields.name("struct OverlayConfig");
    fields.add("enabled", enabled);
    fields.add("keystrokes", keystrokes);
    fields.add("cps", cps);
    fields.add("crosshair", crosshair);
    fields.add("clock", clock);
    fields.add("session", session);
    fields.add("serverStatus", server_status);
    fields.add("notifications", notifications);
    fields.add("hideFromRecord", hide_from_record);
    fields.add("scale", scale);
    fields.add("crossStyle", cross_style);
    fields.add("crossColor", cross_color);
    fields.add("crossSize", cross_size);
    fields.add("accent", accent);
  }

  bool operator==(const OverlayConfig&) const = default;
};

/// One partner game server. Nothing in it is checked: the page shows what the source gave.
struct Partner {
  std::string id;
  std::string name;
  /// A host name, optionally with ":port". Empty when the deployment names none: such a partner is neither pinged
  /// nor offered for joining.
  std::string host;
  std::string text;
  std::string accent;
  std::string backend;  ///< Whose community backend reports the status; empty means a direct ping.

  void describe(Fields& fields) {
    fields.name("struct Partner");
    fields.add("id", id);
    fields.add("name", name);
    fields.add("host", host);
    fields.add("text", text);
    fields.add("accent", accent);
    fields.add("backend", backend);
  }

  bool operator==(const Partner&) const = default;
};

/// One local game server that the player created.
struct HostedServer {
  std::string id;
  std::string name;
  std::string type;  ///< "vanilla", "paper" or "fabric", checked when the server is created.
  std::string mc_version;
  std::int64_t port = 0;
  std::int64_t memory_mb = 0;
  bool pinned = false;
  std::int64_t created = 0;  ///< Unix milliseconds.
  Json extra = Json::object();

  void describe(Fields& fields) {
    fields.name("struct HostedServer");
    fields.add("id", id);
    fields.add("name", name);
    fields.add("type", type);
    fields.add("mcVersion", mc_version);
    fields.add("port", port);
    fields.add("memoryMb", memory_mb);
    fields.add("pinned", pinned);
    fields.add("created", created);
    fields.keep_unknown(extra);
  }

  bool operator==(const HostedServer&) const = default;
};

/// One managed game instance; `id` names its folder under `instances`.
struct Profile {
  std::string id;
  std::string name;
  std::string mc_version;
  std::string loader;  ///< As read; `normalize_loader` gives the canonical one.
  std::vector<std::string> extra_mods;
  std::map<std::string, std::string> pinned_mods;  ///< Slug to version id, so written sorted by slug.
  std::vector<std::string> disabled_mods;
  std::vector<std::string> optional;  ///< Recommended mods switched on, in the order they were.
  std::int64_t memory_mb = 0;         ///< 0 means the setting `memoryMb`.
  std::int64_t last_played = 0;       ///< Unix milliseconds; 0 is never.
  std::int64_t created = 0;
  bool locked = false;  ///< The community's built-in profile.
  bool imported = false;
  std::string loader_version;  ///< Empty when none is fixed.
  bool pinned = false;
  bool vanilla = false;  ///< Plays without the community's client mod.
  Json extra = Json::object();

  void describe(Fields& fields) {
    fields.name("struct Profile");
    fields.add("id", id);
    fields.add("name", name);
    fields.add("mcVersion", mc_version);
    fields.add("loader", loader);
    fields.add("extraMods", extra_mods, kNullIsDefault);
    fields.add("pinnedMods", pinned_mods, kOmitEmpty);
    fields.add("disabledMods", disabled_mods, kNullIsDefault | kOmitEmpty);
    fields.add("optional", optional, kNullIsDefault);
    fields.add("memoryMb", memory_mb);
    fields.add("lastPlayed", last_played);
    fields.add("created", created);
    fields.add("locked", locked);
    fields.add("imported", imported, kOmitEmpty);
    fields.add("loaderVersion", loader_version, kOmitEmpty);
    fields.add("pinned", pinned);
    fields.add("vanilla", vanilla, kOmitEmpty);
    fields.keep_unknown(extra);
  }

  bool operator==(const Profile&) const = default;
};

/// All settings of the launcher. The initialisers are the values before the load's repairs.
struct Config {
  std::string launch_mode = "direct";  ///< "direct" or "official".
  std::int64_t memory_mb = 4096;
  std::string java_path;
  std::string jvm_args;
  bool close_on_launch = false;
  std::string mod_jar_path;
  std::string mod_update_url;
  std::string news_url;
  std::string selected_profile;
  std::vector<Profile> profiles;
  std::string edition = "java";
  std::string brand = "quarlix";
  std::string backend_url;
  std::string window_frame = "custom";
  std::optional<Json> theme;  ///< As the page sent it; may hold null, which the next start reads as absent.
  bool legacy_electron_theme = false;
  std::string legacy_electron_palette;
  std::vector<HostedServer> servers;
  std::vector<Partner> partners;
  std::string update_channel;
  bool no_console_window = false;
  bool no_minimize_play = false;
  std::int64_t optimizer_rev = 0;  ///< How many recommended-mod migrations ran.
  std::string online_status;
  std::int64_t status_changed = 0;
  OverlayConfig overlay;
  bool no_discord = false;
  std::int64_t discord_changed = 0;
  bool shop_coin_advancements = true;
  std::vector<Json> recent_servers;
  /// Every other top-level key, in first-seen order: the extra settings such as `uiZoom`, and what other versions
  /// wrote. Change it with the functions of config/extra.h, which keep the order rules.
  Json extra = Json::object();

  void describe(Fields& fields) {
    fields.name("struct Config");
    fields.add("launchMode", launch_mode);
    fields.add("memoryMb", memory_mb);
    fields.add("javaPath", java_path);
    fields.add("jvmArgs", jvm_args);
    fields.add("closeOnLaunch", close_on_launch);
    fields.add("modJarPath", mod_jar_path);
    fields.add("modUpdateUrl", mod_update_url);
    fields.add("newsUrl", news_url);
    fields.add("selectedProfile", selected_profile);
    fields.add("profiles", profiles, kNullIsDefault);
    fields.add("edition", edition);
    fields.add("brand", brand);
    fields.add("backendUrl", backend_url);
    fields.add("windowFrame", window_frame);
    fields.add("theme", theme, kOmitAbsent);
    fields.add("legacyElectronTheme", legacy_electron_theme);
    fields.add("legacyElectronPalette", legacy_electron_palette, kOmitEmpty);
    fields.add("servers", servers, kNullIsDefault);
    fields.add("partners", partners, kNullIsDefault | kOmitEmpty);
    fields.add("updateChannel", update_channel);
    fields.add("noConsoleWindow", no_console_window);
    fields.add("noMinimizePlay", no_minimize_play);
    fields.add("optimizerRev", optimizer_rev);
    fields.add("onlineStatus", online_status);
    fields.add("statusChanged", status_changed);
    fields.add("overlay", overlay);
    fields.add("noDiscord", no_discord);
    fields.add("discordChanged", discord_changed);
    fields.add("shopCoinAdvancements", shop_coin_advancements);
    fields.add("recentServers", recent_servers, kNullIsDefault | kOmitEmpty);
    fields.keep_unknown(extra);
  }

  bool operator==(const Config&) const = default;
};

/// The first profile with exactly this id, or null.
Profile* find_profile(Config& config, std::string_view id);
const Profile* find_profile(const Config& config, std::string_view id);

}  // namespace mirn
