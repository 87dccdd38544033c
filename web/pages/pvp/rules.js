// The tier list's rules, without the document: modes, tiers, points, players and their order.

export const MODES = [
  { name: 'Mace', short: 'Mace', icon: 'pvp-mace', text: 'Combat centered around the Mace and Wind Charges' },
  { name: 'NethPot', short: 'NethPot', icon: 'pvp-nethpot', text: 'Netherite armor + Instant Health potions' },
  { name: 'Sword', short: 'Sword', icon: 'pvp-sword', text: 'Classic sword-only combat' },
  { name: 'SpearMace', short: 'SpearMace', icon: 'pvp-spear-mace', text: 'Mace combined with Spear techniques' },
  { name: 'SMP', short: 'SMP', icon: 'pvp-pickaxe', text: 'General survival-server combat' },
  { name: 'UHC', short: 'UHC', icon: 'flame', text: 'Ultra Hardcore - no natural regeneration' },
  { name: 'Vanilla', short: 'Vanilla', icon: 'pvp-crystal', text: 'Unmodified vanilla combat mechanics' },
  { name: 'Pot', short: 'Pot', icon: 'pvp-diapot', text: 'Splash Potions of Instant Health II' },
  { name: 'Cart', short: 'Cart', icon: 'pvp-cart', text: 'Combat while riding minecarts' },
  { name: 'Axe', short: 'Axe', icon: 'pvp-axe', text: 'Axe-only combat' },
  { name: 'DiamondSMP', short: 'Dia SMP', icon: 'pvp-diamond-smp', text: 'Diamond armor survival combat' },
  {
    name: 'DiamondCrystal',
    short: 'Dia Crystal',
    icon: 'pvp-diamond-crystal',
    text: 'Crystal combat with diamond gear',
  },
];

const KEYS = {
  sword: 'Sword',
  axe: 'Axe',
  mace: 'Mace',
  diamond_mace: 'Mace',
  nethpot: 'NethPot',
  neth_pot: 'NethPot',
  nethop: 'NethPot',
  spearmace: 'SpearMace',
  spear_mace: 'SpearMace',
  diapot: 'Pot',
  pot: 'Pot',
  smp: 'SMP',
  uhc: 'UHC',
  crystal: 'Vanilla',
  vanilla: 'Vanilla',
  cart: 'Cart',
  ht_cart: 'Cart',
  minecart: 'Cart',
  diamond_smp: 'DiamondSMP',
  diasmp: 'DiamondSMP',
  diamond_crystal: 'DiamondCrystal',
  diamond_vanilla: 'DiamondCrystal',
};

/** Weakest first. */
export const TIERS = ['LT5', 'HT5', 'LT4', 'HT4', 'LT3', 'HT3', 'LT2', 'HT2', 'LT1', 'HT1'];
export const POINTS = { HT1: 60, LT1: 45, HT2: 30, LT2: 20, HT3: 10, LT3: 6, HT4: 4, LT4: 3, HT5: 2, LT5: 1 };

export const modeOfKey = (key) => KEYS[String(key).toLowerCase()] ?? null;
export const strength = (tier) => TIERS.indexOf(tier);
export const tierNumber = (tier) => Number(String(tier).slice(2)) || 0;

/** "HT" when the position is 0, else "LT", with the number 1 to 5; none outside. */
export function tierOf(number, position) {
  const tier = Number(number);
  if (!Number.isInteger(tier) || tier < 1 || tier > 5) return null;
  return `${Number(position) === 0 ? 'HT' : 'LT'}${tier}`;
}

export const strongest = (tiers) =>
  tiers.filter(Boolean).reduce((best, tier) => (best === null || strength(tier) > strength(best) ? tier : best), null);

/** The reply's entries as players, one per lower-cased name, the later one winning; players without tiers go. */
export function readPlayers(entries) {
  const byName = new Map();
  for (const entry of Array.isArray(entries) ? entries : []) {
    if (typeof entry?.name !== 'string' || !entry.name || typeof entry.rankings !== 'object' || !entry.rankings)
      continue;
    const tiers = {};
    const peaks = {};
    for (const [key, ranking] of Object.entries(entry.rankings)) {
      const mode = modeOfKey(key);
      const tier = mode && tierOf(ranking?.tier, ranking?.pos);
      if (!tier) continue;
      tiers[mode] = tier;
      peaks[mode] = tierOf(ranking?.peak_tier, ranking?.peak_pos) ?? tier;
    }
    if (!Object.keys(tiers).length) continue;
    const computed = Object.values(tiers).reduce((sum, tier) => sum + POINTS[tier], 0);
    const given = entry.points;
    byName.set(entry.name.toLowerCase(), {
      name: entry.name,
      tiers,
      peaks,
      region: String(entry.region ?? '').toUpperCase() || 'EU',
      points: typeof given === 'number' && Number.isFinite(given) && given >= 0 ? given : computed,
      uuid: String(entry.uuid ?? '').replaceAll('-', ''),
    });
  }
  return [...byName.values()];
}

export const best = (player) => strongest(Object.values(player.tiers));
export const bestPeak = (player) => strongest(Object.values(player.peaks)) ?? best(player);

const byName = (a, b) => a.name.localeCompare(b.name, undefined, { sensitivity: 'base' });

export const overallOrder = (players) => [...players].sort((a, b) => b.points - a.points || byName(a, b));

/** Rows of a view: Overall or a mode's name, the region filter, then numbered; the search only hides rows. */
export function listRows(players, { mode = 'Overall', region = 'ALL', search = '' } = {}) {
  const ranked =
    mode === 'Overall'
      ? overallOrder(players)
      : players
          .filter((player) => player.tiers[mode])
          .sort((a, b) => strength(b.tiers[mode]) - strength(a.tiers[mode]) || byName(a, b));
  const rows = ranked
    .filter((player) => region === 'ALL' || player.region === region)
    .map((player, index) => ({ player, rank: index + 1 }));
  const needle = search.toLowerCase();
  return needle ? rows.filter((row) => row.player.name.toLowerCase().includes(needle)) : rows;
}

/** The modes a player is strongest in, with their tiers, strongest first. */
export const topModes = (player, count = 3) =>
  Object.entries(player.tiers)
    .sort((a, b) => strength(b[1]) - strength(a[1]))
    .slice(0, count);

/** "just now" under a minute, else minutes, hours or days. */
export function age(ms) {
  const seconds = Math.floor(ms / 1000);
  if (seconds < 60) return 'just now';
  if (seconds < 3600) return `${Math.floor(seconds / 60)}m ago`;
  if (seconds < 86400) return `${Math.floor(seconds / 3600)}h ago`;
  return `${Math.floor(seconds / 86400)}d ago`;
}
