// What the profile pages and the home share: a profile's kind, loader name, picture and last-played text.
import { tr } from '#shell/i18n.js';
import { call } from '#shell/rpc.js';
import { S } from '#shell/state.js';
import { ago, agoShort, pick } from '#shell/util.js';
import { gameOf } from '../play/rules.js';

export const LOADER_NAMES = {
  vanilla: 'Vanilla',
  fabric: 'Fabric',
  quilt: 'Quilt',
  forge: 'Forge',
  neoforge: 'NeoForge',
};
export const loaderName = (loader) => LOADER_NAMES[loader] ?? 'Fabric';

export const clientVersions = () => {
  const list = S?.quarlixVersions;
  return Array.isArray(list) && list.length ? list : S?.mcVersion ? [S.mcVersion] : [];
};

export const isClientPack = (p) => (p.loader || 'fabric') === 'fabric' && clientVersions().includes(p.mcVersion);

/** "Mirn", "Modpack", "Custom" or "Vanilla", as the profile list shows it. */
export function profileKind(p) {
  if (p.locked) return 'Mirn';
  if (p.imported) return 'Modpack';
  if (p.vanilla) return p.loader && p.loader !== 'vanilla' ? 'Custom' : 'Vanilla';
  return isClientPack(p) ? 'Mirn' : 'Custom';
}

/** The newest first; a profile never played counts as played at 0. */
export const byLastPlayed = (profiles) => [...profiles].sort((a, b) => (b.lastPlayed || 0) - (a.lastPlayed || 0));

/** "running", "starting" or "" for the profile's game in the last game state. */
export function runState(id) {
  const game = gameOf(window.gameState, id);
  if (!game) return '';
  return game.state === 'running' ? 'running' : 'starting';
}

/** "Playing now" while the profile's game runs, "Starting…" while it starts, else how long ago it was played. */
export function lastPlayedLabel(p, short = false) {
  const state = runState(p.id);
  if (state === 'running') return pick('Playing now', 'Läuft gerade');
  if (state === 'starting') return pick('Starting…', 'Wird gestartet…');
  // Part of longer lines, so it is translated here rather than by the page walk.
  return tr(short ? agoShort(p.lastPlayed) : ago(p.lastPlayed));
}

let versionArt = null;
let artLoad = null;

/** The official pictures per game version, asked for once per page load; a failure counts as none. */
export function loadVersionArt() {
  artLoad ??= call('versionArt')
    .then((reply) => (versionArt = reply && typeof reply === 'object' ? reply : {}))
    .catch(() => (versionArt = {}));
  return artLoad;
}
export const versionArtLoaded = () => versionArt !== null;

const releaseOf = (version) => String(version ?? '').split(/-snapshot-|-pre|-rc/)[0];
const allowedArt = (address) => typeof address === 'string' && /^https:\/\//.test(address);

function officialArt(version) {
  const own = versionArt?.[version];
  if (allowedArt(own?.image)) return own;
  const release = versionArt?.[releaseOf(version)];
  return allowedArt(release?.image) ? release : null;
}

/** The picture of a game version: its own, its release's, a still of the home scene, else a picture of ours. */
export function artOf(version, ownFallback = false) {
  const official = officialArt(version);
  if (official) return official.image;
  const stills = Array.isArray(window.SCENE_ART) ? window.SCENE_ART : [];
  if (stills.length) {
    let h = 7;
    for (const c of String(version ?? '')) h = (h * 31 + c.charCodeAt(0)) % 2 ** 32;
    return stills[h % stills.length];
  }
  return ownFallback ? 'zorv-bg.jpg' : 'version-vanilla.jpg';
}

export const artTitle = (version) => officialArt(version)?.title ?? '';
