import { expect, test } from '@playwright/test';
import { records } from '../../art/cosmetics/generate.js';
import {
  cardAction,
  dailyDays,
  filterItems,
  sortItems,
  timeLeft,
  toggleCosmetic,
  wantsLogin,
} from '../../web/pages/shop/rules.js';

// The store's and the wardrobe's pure rules, run in Node without a browser.

const item = (name, price, extra = {}) => ({
  id: name,
  name,
  price,
  kind: 'cosmetic',
  rarity: 'Common',
  available: true,
  owned: false,
  ...extra,
});

test('the daily streak counts seven days round, with the claimed day included', () => {
  for (const [daily, done, next] of [
    [{ streak: 8, claimedToday: true }, 1, 2],
    [{ streak: 8, claimedToday: false }, 1, 2],
    [{ streak: 7, claimedToday: true }, 7, 1],
    [{ streak: 0, claimedToday: false }, 0, 1],
    [{ streak: 6, claimedToday: false }, 6, 7],
  ])
    expect(dailyDays(daily), JSON.stringify(daily)).toEqual({ done, next });
});

test('views filter by what is shown and the search, and sorts break ties by name', () => {
  const items = [
    item('Zeta', 100),
    item('Alpha', 100, { rarity: 'Epic' }),
    item('Free', 0),
    item('Dear', 101),
    item('Mine', 50, { owned: true }),
    item('Gone', 10, { available: false }),
  ];
  const names = (list) => list.map((entry) => entry.name);
  expect(names(filterItems(items, { show: 'available' }))).toEqual(['Zeta', 'Alpha', 'Free', 'Dear']);
  expect(names(filterItems(items, { show: 'owned' }))).toEqual(['Mine']);
  expect(names(filterItems(items, { show: 'ended' }))).toEqual(['Gone']);
  expect(names(filterItems(items, { show: 'all', search: ' EPIC ' }))).toEqual(['Alpha']);
  expect(names(sortItems(filterItems(items, { show: 'available' }), 'affordable', 100))).toEqual([
    'Free',
    'Alpha',
    'Zeta',
    'Dear',
  ]);
  expect(names(sortItems(items.slice(0, 4), 'rarity-desc'))).toEqual(['Alpha', 'Dear', 'Zeta', 'Free']);
  expect(
    names(
      sortItems(
        [item('B', 1, { claimUntil: 5 }), item('A', 1, { claimUntil: 9 }), item('C', 1, { featured: true })],
        'ending',
      ),
    ),
  ).toEqual(['C', 'B', 'A']);
});

test('cards say what is missing, and countdowns read in days, hours or minutes', () => {
  expect(cardAction(item('X', 150), 100)).toEqual({ kind: 'short', missing: 50 });
  expect(cardAction(item('X', 0), 0)).toEqual({ kind: 'buy', free: true });
  expect(cardAction(item('X', 10, { owned: true, available: false }), 0)).toEqual({ kind: 'owned' });
  const now = 1_000_000_000;
  const hour = 3_600_000;
  expect(timeLeft(now + 53 * hour + 1, now)).toEqual({ text: '2d 5h left', urgent: false, over: false });
  expect(timeLeft(now + 5 * hour + 3 * 60_000, now)).toEqual({ text: '5h 3m left', urgent: true, over: false });
  expect(timeLeft(now + 10_000, now).text).toBe('1m left');
  expect(timeLeft(now, now).text).toBe('Ended');
});

test('a cosmetic takes the place of the one in its slot, and a second click takes it off', () => {
  const slots = { crown: 'HEAD', top_hat: 'HEAD', angel_wings: 'WINGS' };
  let loadout = toggleCosmetic([], { id: 'crown', slot: 'HEAD', color: 1 }, (id) => slots[id]);
  loadout = toggleCosmetic(loadout, { id: 'angel_wings', slot: 'WINGS', color: 2 }, (id) => slots[id]);
  loadout = toggleCosmetic(loadout, { id: 'top_hat', slot: 'HEAD', color: 3 }, (id) => slots[id]);
  expect(loadout).toEqual([
    { id: 'angel_wings', color: 2 },
    { id: 'top_hat', color: 3 },
  ]);
  expect(toggleCosmetic(loadout, { id: 'top_hat', slot: 'HEAD' }, (id) => slots[id])).toEqual([
    { id: 'angel_wings', color: 2 },
  ]);
});

test('the cosmetics catalogue has 98 distinct pieces with seven in each collection', () => {
  const all = records();
  expect(all).toHaveLength(98);
  expect(new Set(all.map((entry) => entry.id)).size).toBe(98);
  const sizes = {};
  for (const { collection } of all) if (collection) sizes[collection] = (sizes[collection] ?? 0) + 1;
  expect(sizes).toEqual({ zorv: 7, angel: 7, ice: 7, devil: 7, tech: 7, warden: 7, nature: 7 });
  for (const entry of all) expect(entry.name && entry.description.endsWith('.'), entry.id).toBeTruthy();
});

test('a missing or lapsed login asks to connect, a network failure does not', () => {
  const cases = [
    ['not connected to the Quarlix chat', true],
    ['Your Mirn login expired - connect again', true],
    ['connection failed', false],
    ['Mirn backend not reachable: connection failed', false],
    ['host not found', false],
  ];
  for (const [error, login] of cases) expect(wantsLogin(error), error).toBe(login);
});
