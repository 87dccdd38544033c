// The shop's and the wardrobe's pure rules: filters, sorting, countdowns, the daily streak and what equipping does.

export const RARITIES = ['Common', 'Uncommon', 'Rare', 'Epic', 'Legendary'];
const rank = (item) => Math.max(0, RARITIES.indexOf(item.rarity));
const byName = (a, b) => String(a.name ?? '').localeCompare(String(b.name ?? ''));

/** How many of the seven days are done, and which day is next. */
export function dailyDays(daily) {
  const streak = Math.max(0, Number(daily?.streak) || 0);
  const done = daily?.claimedToday ? ((streak - 1) % 7) + 1 : streak % 7;
  return { done, next: done === 7 ? 1 : done + 1 };
}

/** Keeps the items of the view: kind, rarity, what to show, and the search over name, kind and rarity. */
export function filterItems(items, { kind = 'all', rarity = 'all', show = 'available', search = '' } = {}) {
  const needle = search.trim().toLowerCase();
  return items.filter((item) => {
    if (kind !== 'all' && item.kind !== kind) return false;
    if (rarity !== 'all' && item.rarity !== rarity) return false;
    if (show === 'available' && (item.owned || !item.available)) return false;
    if (show === 'owned' && !item.owned) return false;
    if (show === 'ended' && (item.owned || item.available)) return false;
    if (!needle) return true;
    return [item.name, item.kind, item.rarity].some((text) =>
      String(text ?? '')
        .toLowerCase()
        .includes(needle),
    );
  });
}

const SORTS = {
  ending: (a, b) =>
    Number(b.available) - Number(a.available) ||
    Number(Boolean(b.featured)) - Number(Boolean(a.featured)) ||
    (a.claimUntil ?? Infinity) - (b.claimUntil ?? Infinity) ||
    byName(a, b),
  'price-asc': (a, b) => a.price - b.price || byName(a, b),
  'price-desc': (a, b) => b.price - a.price || byName(a, b),
  'rarity-desc': (a, b) => rank(b) - rank(a) || b.price - a.price || byName(a, b),
  'rarity-asc': (a, b) => rank(a) - rank(b) || a.price - b.price || byName(a, b),
  name: byName,
};

export function sortItems(items, sort, coins = 0) {
  const compare =
    sort === 'affordable'
      ? (a, b) => Number(b.price <= coins) - Number(a.price <= coins) || a.price - b.price || byName(a, b)
      : (SORTS[sort] ?? SORTS.ending);
  return [...items].sort(compare);
}

/** "2d 5h left", "5h 3m left", "12m left" or "Ended"; urgent under one day. */
export function timeLeft(until, now = Date.now()) {
  const ms = Number(until) - now;
  if (!Number.isFinite(ms) || ms <= 0) return { text: 'Ended', urgent: false, over: true };
  const minutes = Math.max(1, Math.floor(ms / 60_000));
  const days = Math.floor(minutes / 1440);
  const hours = Math.floor((minutes % 1440) / 60);
  const text = days ? `${days}d ${hours}h left` : hours ? `${hours}h ${minutes % 60}m left` : `${minutes}m left`;
  return { text, urgent: ms < 86_400_000, over: false };
}

/** What a card offers: owned, ended, too dear (with the missing amount), or buy. */
export function cardAction(item, coins) {
  if (item.owned) return { kind: 'owned' };
  if (!item.available) return { kind: 'ended' };
  if (item.price > coins) return { kind: 'short', missing: item.price - coins };
  return { kind: 'buy', free: item.price === 0 };
}

/** The loadout after putting a cosmetic on (one per slot) or taking it off. */
export function toggleCosmetic(loadout, cosmetic, slotOf) {
  if (loadout.some((piece) => piece.id === cosmetic.id)) return loadout.filter((piece) => piece.id !== cosmetic.id);
  return [
    ...loadout.filter((piece) => slotOf(piece.id) !== cosmetic.slot),
    { id: cosmetic.id, color: cosmetic.color ?? 0xffffff },
  ];
}

/** Calls `save` once, `delay` ms after the last of a burst of changes. */
export function debounced(save, delay) {
  let timer = null;
  return () => {
    clearTimeout(timer);
    timer = setTimeout(save, delay);
  };
}

/** Roman numerals of the advancement tiers I to X. */
export const roman = (n) => ['I', 'II', 'III', 'IV', 'V', 'VI', 'VII', 'VIII', 'IX', 'X'][n - 1] ?? String(n);

export const GIFT_NAME = /^[A-Za-z0-9_]{3,16}$/;
export const PLAYER_NAME = /^[A-Za-z0-9_]{1,16}$/;

/** The shop's error asks for a login rather than telling of a failure; "connection failed" is the network. */
export const wantsLogin = (error) => /\bconnect(?:ed)?\b|login|expired/i.test(String(error ?? ''));
