// The main window's page: the shell, then every feature, then the start.
import designTexts from '#pages/design/de.js';
import '#pages/design/design.js';
import accountTexts from '#pages/accounts/de.js';
import '#pages/accounts/accounts.js';
import homeTexts from '#pages/home/de.js';
import '#pages/home/account.js';
import '#pages/home/home.js';
import '#pages/home/news.js';
import '#pages/home/whatsnew.js';
import '#pages/home/scene_home.js';
import '#pages/home/scene_friends.js';
import '#pages/home/scene_advent.js';
import '#pages/home/scene_welcome.js';
import '#pages/home/kino.js';
import '#pages/home/hero_player.js';
import '#pages/home/items.js';
import profileTexts from '#pages/profiles/de.js';
import '#pages/profiles/editor.js';
import '#pages/profiles/profiles.js';
import '#pages/profiles/setups.js';
import playTexts from '#pages/play/de.js';
import '#pages/play/play.js';
import '#pages/play/console.js';
import modsTexts from '#pages/mods/de.js';
import '#pages/mods/mods.js';
import '#pages/mods/pack_io.js';
import '#pages/mods/extras.js';
import bedrockTexts from '#pages/bedrock/de.js';
import '#pages/bedrock/bedrock.js';
import clientTexts from '#pages/client/de.js';
import '#pages/client/client.js';
import shopTexts from '#pages/shop/de.js';
import '#pages/shop/shop.js';
import skinTexts from '#pages/skins/de.js';
import '#pages/skins/wardrobe.js';
import '#pages/skins/changer.js';
import hostingTexts from '#pages/hosting/de.js';
import '#pages/hosting/hosting.js';
import replaysTexts from '#pages/replays/de.js';
import '#pages/replays/replays.js';
import '#pages/replays/clips.js';
import chatTexts from '#pages/chat/de.js';
import '#pages/chat/chat.js';
import '#pages/chat/dock.js';
import partnerTexts from '#pages/partners/de.js';
import '#pages/partners/partners.js';
import pvpTexts from '#pages/pvp/de.js';
import '#pages/pvp/tierlist.js';
import statsTexts from '#pages/stats/de.js';
import '#pages/stats/stats.js';
import settingsTexts from '#pages/settings/de.js';
import '#pages/settings/settings.js';
import '#pages/settings/unreadable_settings.js';
import shellTexts from '#shell/de.js';
import { addTexts } from '#shell/i18n.js';
import { startShell } from '#shell/start.js';

for (const texts of [
  shellTexts,
  settingsTexts,
  designTexts,
  homeTexts,
  profileTexts,
  modsTexts,
  clientTexts,
  playTexts,
  accountTexts,
  skinTexts,
  shopTexts,
  bedrockTexts,
  hostingTexts,
  replaysTexts,
  chatTexts,
  partnerTexts,
  pvpTexts,
  statsTexts,
])
  addTexts(texts);
startShell();
