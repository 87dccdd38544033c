// The Mods page's fixed tables and pure rules, apart from the page so that they can be tested in Node.

export const GAME_VERSIONS = [
  '1.21.11',
  '1.21.10',
  '1.21.8',
  '1.21.5',
  '1.21.4',
  '1.21.1',
  '1.20.6',
  '1.20.4',
  '1.20.1',
  '1.19.4',
  '1.18.2',
  '1.16.5',
  '1.12.2',
  '1.8.9',
];

export const LOADERS = { fabric: 'Fabric', quilt: 'Quilt', forge: 'Forge', neoforge: 'NeoForge' };

export const CATEGORIES = {
  mod: [
    'adventure',
    'cursed',
    'decoration',
    'economy',
    'equipment',
    'food',
    'game-mechanics',
    'library',
    'magic',
    'management',
    'minigame',
    'mobs',
    'optimization',
    'social',
    'storage',
    'technology',
    'transportation',
    'utility',
    'worldgen',
  ],
  modpack: [
    'adventure',
    'challenging',
    'combat',
    'kitchen-sink',
    'lightweight',
    'magic',
    'multiplayer',
    'optimization',
    'quests',
    'technology',
  ],
  resourcepack: [
    '16x',
    '32x',
    '64x',
    '128x',
    'blocks',
    'combat',
    'cursed',
    'decoration',
    'entities',
    'gui',
    'items',
    'realistic',
    'simplistic',
    'themed',
    'tweaks',
    'vanilla-like',
  ],
  shader: [
    'atmosphere',
    'bloom',
    'cartoon',
    'colored-lighting',
    'fantasy',
    'foliage',
    'high',
    'low',
    'medium',
    'potato',
    'realistic',
    'reflections',
    'semi-realistic',
    'shadows',
    'vanilla-like',
  ],
};

export const SORTS = [
  ['relevance', 'Relevance'],
  ['downloads', 'Downloads'],
  ['follows', 'Most liked'],
  ['updated', 'Recently updated'],
  ['newest', 'Newest'],
];

export const PAGE_SIZES = [10, 20, 50];

export const SEARCH_HINTS = {
  mod: 'Search mods',
  modpack: 'Search modpacks',
  resourcepack: 'Search resource packs',
  shader: 'Search shader packs',
};

/** The loader filter that fits a profile: none for vanilla, Quilt with Fabric, else the loader itself. */
export function loadersFor(loader) {
  const name = String(loader ?? '')
    .trim()
    .toLowerCase();
  if (name === 'vanilla') return [];
  if (name === 'quilt') return ['quilt', 'fabric'];
  return [name || 'fabric'];
}

/** The service shows no hit beyond the ten thousandth, so the pager ends at the page that holds it. */
export const lastPage = (total, limit) => Math.max(0, Math.ceil(Math.min(total, 10000) / limit) - 1);

/** A search hit counts as installed by its slug, or for mods by the mod id that the slug names. */
export function isInstalled(have, kind, slug) {
  const set = have[kind] ?? have.mod;
  const lower = String(slug ?? '').toLowerCase();
  return set.has(lower) || (kind === 'mod' && set.has(lower.replaceAll('-', '_')));
}

export const categoryLabel = (value) => {
  const text = value.replaceAll('-', ' ');
  return text.charAt(0).toUpperCase() + text.slice(1);
};

export const CHUNK = 3 * 1024 * 1024;
export const ACCEPTED = /\.(zpack|mrpack|lcpack|zip|jar)$/i;
export const MB = 1024 * 1024;

/** Megabytes with one decimal below ten, none above. */
export const megabytes = (bytes) => {
  const value = bytes / MB;
  return value < 10 ? value.toFixed(1) : String(Math.round(value));
};

/** A file's size for people: kilobytes below a tenth of a megabyte, where "0.0 MB" would say nothing. */
export const sizeText = (bytes) =>
  bytes < MB / 10 ? `${Math.max(1, Math.round(bytes / 1024))} KB` : `${megabytes(bytes)} MB`;

/** The offsets and lengths of the pieces of an upload. */
export function slices(size, chunk = CHUNK) {
  const pieces = [];
  for (let offset = 0; offset < size; offset += chunk) pieces.push([offset, Math.min(chunk, size - offset)]);
  return pieces;
}

/** The last 14 lines of a crash's details, each marked "error", "warn" or "". */
export function detailLines(details) {
  const lines = String(details ?? '')
    .split(/\r?\n/)
    .filter((line) => line.trim());
  return lines.slice(-14).map((line) => {
    if (/error|exception|crash/i.test(line)) return ['error', line];
    if (/warn/i.test(line)) return ['warn', line];
    return ['', line];
  });
}

/** A stored scene choice when it is one of the list's, else "auto". */
export const sceneChoice = (stored, list) => (list.some(([value]) => value === stored) ? stored : 'auto');
