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
import '#pages/home/items.js';
import profileTexts from '#pages/profiles/de.js';
import '#pages/profiles/editor.js';
import '#pages/profiles/profiles.js';
import '#pages/profiles/setups.js';
import playTexts from '#pages/play/de.js';
import '#pages/play/play.js';
import '#pages/play/console.js';
import laterTexts from '#pages/later/de.js';
import { fillLater } from '#pages/later/later.js';
import modsTexts from '#pages/mods/de.js';
import '#pages/mods/mods.js';
import '#pages/mods/pack_io.js';
import '#pages/mods/extras.js';
import bedrockTexts from '#pages/bedrock/de.js';
import '#pages/bedrock/bedrock.js';
import clientTexts from '#pages/client/de.js';
import '#pages/client/client.js';
import skinTexts from '#pages/skins/de.js';
import '#pages/skins/wardrobe.js';
import '#pages/skins/changer.js';
import chatTexts from '#pages/chat/de.js';
import '#pages/chat/chat.js';
import '#pages/chat/dock.js';
import settingsTexts from '#pages/settings/de.js';
import '#pages/settings/settings.js';
import shellTexts from '#shell/de.js';
import { addTexts } from '#shell/i18n.js';
import { startShell } from '#shell/start.js';

for (const texts of [
  shellTexts,
  laterTexts,
  settingsTexts,
  designTexts,
  homeTexts,
  profileTexts,
  modsTexts,
  clientTexts,
  playTexts,
  accountTexts,
  skinTexts,
  bedrockTexts,
  chatTexts,
])
  addTexts(texts);
fillLater();
startShell();
