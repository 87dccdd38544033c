// The ready-made setups and PC tiers, and the rules that pick, trim and name them. No page access here.

export const TIERS = [
  {
    id: 'low',
    name: 'Low-end',
    memory: 2048,
    render: 6,
    shaders: false,
    fps: 60,
    bars: 1,
    text: ['Smooth frames on older or office PCs.', 'Flüssige Bilder auf älteren oder Büro-PCs.'],
    example: 'Intel UHD · 8 GB',
    opts: {
      renderDistance: 6,
      simulationDistance: 6,
      graphicsMode: 0,
      particles: 2,
      entityDistanceScaling: 0.75,
      maxFps: 60,
      ao: false,
      biomeBlendRadius: 0,
      entityShadows: false,
    },
  },
  {
    id: 'mid',
    name: 'Mid-range',
    memory: 4096,
    render: 10,
    shaders: false,
    fps: 144,
    bars: 2,
    text: ['Good looks at high frame rates.', 'Gute Optik bei hohen Bildraten.'],
    example: 'GTX 1660 · 16 GB',
    opts: {
      renderDistance: 10,
      simulationDistance: 8,
      graphicsMode: 1,
      particles: 1,
      maxFps: 144,
      ao: true,
      biomeBlendRadius: 2,
    },
  },
  {
    id: 'high',
    name: 'High-end',
    memory: 6144,
    render: 16,
    shaders: true,
    fps: 240,
    bars: 3,
    text: ['Far views and shaders.', 'Weite Sicht und Shader.'],
    example: 'RTX 3070 · 16 GB',
    opts: {
      renderDistance: 16,
      simulationDistance: 10,
      graphicsMode: 1,
      particles: 0,
      maxFps: 240,
      ao: true,
      biomeBlendRadius: 2,
    },
  },
  {
    id: 'ultra',
    name: 'Ultra',
    memory: 8192,
    render: 24,
    shaders: true,
    fps: 260,
    bars: 4,
    text: ['Everything up, no frame limit.', 'Alles hoch, ohne Bildratenlimit.'],
    example: 'RTX 4080 · 32 GB',
    opts: {
      renderDistance: 24,
      simulationDistance: 12,
      graphicsMode: 1,
      particles: 0,
      maxFps: 260,
      ao: true,
      biomeBlendRadius: 5,
    },
  },
];

const mod = (slug, name, text, core = false, tier = null) => ({ slug, name, text, core, tier });
const SODIUM = mod('sodium', 'Sodium', 'Much faster rendering', true);
const LITHIUM = mod('lithium', 'Lithium', 'Faster game logic', true);
const MODMENU = mod('modmenu', 'Mod Menu', 'A list of your mods in game');
const ENTITY_CULLING = mod('entityculling', 'Entity Culling', 'Skips what you cannot see');
const IMMEDIATELY_FAST = mod('immediatelyfast', 'ImmediatelyFast', 'Faster menus and text');
const FERRITE_CORE = mod('ferrite-core', 'FerriteCore', 'Less memory');
const DISTANT_HORIZONS = mod(
  'distanthorizons',
  'Distant Horizons',
  'See far beyond the render distance',
  false,
  'high',
);

export const SETUPS = [
  {
    id: 'pvp',
    name: 'PvP',
    tag: 'Popular',
    mods: [SODIUM, LITHIUM, ENTITY_CULLING, IMMEDIATELY_FAST, FERRITE_CORE, MODMENU],
    overrides: { particles: 1, fov: 0.75 },
  },
  {
    id: 'builder',
    name: 'Builder',
    mods: [
      SODIUM,
      mod('litematica', 'Litematica', 'Schematics as a ghost overlay', true),
      mod('malilib', 'MaLiLib', 'The library Litematica needs', true),
      mod('worldedit', 'WorldEdit', 'Shape whole areas at once'),
      DISTANT_HORIZONS,
      mod('iris', 'Iris', 'Shaders', false, 'high'),
      MODMENU,
    ],
  },
  {
    id: 'performance',
    name: 'Performance',
    mods: [
      SODIUM,
      LITHIUM,
      FERRITE_CORE,
      ENTITY_CULLING,
      IMMEDIATELY_FAST,
      mod('modernfix', 'ModernFix', 'Faster start'),
      mod('moreculling', 'More Culling', 'Skips hidden block faces'),
    ],
  },
  {
    id: 'cinematic',
    name: 'Cinematic',
    mods: [
      SODIUM,
      mod('iris', 'Iris', 'Shaders', true),
      mod('replaymod', 'Replay Mod', 'Record and film your games'),
      DISTANT_HORIZONS,
      MODMENU,
    ],
    shader: { slug: 'complementary-reimagined', name: 'Complementary Reimagined' },
  },
  {
    id: 'vanillaplus',
    name: 'Vanilla+',
    mods: [
      SODIUM,
      MODMENU,
      mod('appleskin', 'AppleSkin', 'Food values at a glance'),
      mod('continuity', 'Continuity', 'Connected textures'),
      mod('betterf3', 'BetterF3', 'A tidier debug screen'),
    ],
  },
];

export const SETUP_VERSION = '1.21.11';
export const SETUP_LOADER = 'fabric';

// Never installed by a setup, whatever a list says: they give an edge on servers that forbid it.
export const BANNED = new Set([
  'xaeros-minimap',
  'xaeros-world-map',
  'journeymap',
  'voxelmap-updated',
  'mouse-tweaks',
  'tweakeroo',
  'jade',
  'wthit',
  'health-indicators',
  'healthindicators',
  'auto-tnt-cart',
  'fast-xp',
  'autototem',
  'totem-counter',
]);

const rank = (id) => TIERS.findIndex((t) => t.id === id);
export const tierOf = (id) => TIERS.find((t) => t.id === id) ?? TIERS[1];

/** The adapter name without the wrapper, the Direct3D suffix, the vendor prefix and hexadecimal ids. */
export function adapterName(renderer) {
  let name = String(renderer ?? '');
  const angle = /^ANGLE \((.*)\)$/.exec(name);
  if (angle) name = angle[1].split(',').slice(1, 2).join('') || angle[1];
  return name
    .replace(/\s*Direct3D.*$/i, '')
    .replace(/\s*\(0x[0-9a-f]+\)/gi, '')
    .replace(/0x[0-9a-f]+/gi, '')
    .replace(/^\s*(NVIDIA|AMD|Intel\(R\)|Intel)\s+/i, (m) => (/intel/i.test(m) ? 'Intel ' : ''))
    .replace(/\s+/g, ' ')
    .trim();
}

/** The tier an adapter name and thread count suggest. */
export function guessTier(adapter, threads = 4) {
  const a = adapter;
  let tier;
  if (/RTX\s*40[89]0|RTX\s*50\d0|RX\s*7[89]\d0|RX\s*9\d{3}/i.test(a)) tier = 'ultra';
  else if (/RTX|RX\s*6[6-9]\d0|RX\s*7\d{3}|Arc(\(TM\))?\s*A7/i.test(a)) tier = 'high';
  else if (/GTX|RX\s*5\d{3}|RX\s*6[0-5]\d0|Arc/i.test(a)) tier = 'mid';
  else if (/Intel|UHD|Iris|Vega|Radeon\(TM\) Graphics|Microsoft Basic/i.test(a)) tier = 'low';
  else tier = 'mid';
  if (threads <= 4 && tier !== 'low') tier = TIERS[rank(tier) - 1].id;
  return tier;
}

/**
 * The threads and memory of this computer: the launcher's own figures (`sysInfo`, as Settings shows them) where it
 * gave them, else what the page reads, which browsers cap (at most 8 GB, often fewer threads).
 */
export function pcFigures(info, page = {}) {
  const threads = Number(info?.threads) > 0 ? Number(info.threads) : Number(page.threads) || 4;
  const memoryMb = Number(info?.ramMb) > 0 ? Number(info.ramMb) : (Number(page.memoryGb) || 8) * 1024;
  return { threads, memoryMb };
}

/** The setup the welcome suggests for these interests on this tier. */
export function recommend(interests, tier) {
  const has = (id) => interests.includes(id);
  if (has('pvp')) return 'pvp';
  if (has('video')) return 'cinematic';
  if (has('build')) return 'builder';
  if (has('chill')) return 'vanillaplus';
  if (has('smp')) return tier === 'low' ? 'performance' : 'vanillaplus';
  return tier === 'low' ? 'performance' : 'pvp';
}

/** The mods a setup offers on a tier: no banned ones and none above the tier. */
export function setupMods(setup, tier) {
  return setup.mods.filter((m) => !BANNED.has(m.slug) && (!m.tier || rank(m.tier) <= rank(tier)));
}

/** The shader a setup installs on a tier, or null. */
export const setupShader = (setup, tier) => (setup.shader && tierOf(tier).shaders ? setup.shader : null);

/** The game options of a tier with the setup's own overrides on top. */
export const setupOptions = (setup, tier) => ({ ...tierOf(tier).opts, ...(setup.overrides ?? {}) });

/** The name itself, else the name with 2, 3, ... after it, unique among the names without regard to case. */
export function uniqueName(name, taken) {
  const used = new Set(taken.map((n) => String(n).toLowerCase()));
  if (!used.has(name.toLowerCase())) return name;
  for (let n = 2; ; n++) if (!used.has(`${name} ${n}`.toLowerCase())) return `${name} ${n}`;
}
