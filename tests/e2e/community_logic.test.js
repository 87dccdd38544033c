import { expect, test } from '@playwright/test';
import { accentColour, initials, pingBars, SORTS, safeFavicon, showsVersion } from '../../web/pages/partners/rules.js';
import { age, best, bestPeak, listRows, readPlayers } from '../../web/pages/pvp/rules.js';
import { chartBars, chartScale, dayLabel, minutesText, validName } from '../../web/pages/stats/rules.js';

// The community pages' pure rules, run in Node without a browser.

test('tier-list players: known modes and tiers only, the later entry of a name, points given or summed', () => {
  const players = readPlayers([
    { name: 'Ash', region: '', points: 'x', rankings: { SWORD: { tier: 2, pos: 1, peak_tier: 2, peak_pos: 0 } } },
    { name: 'ash', region: 'na', points: 7, rankings: { neth_pot: { tier: 3, pos: 1, peak_tier: 2, peak_pos: 0 } } },
    { name: 'Bow', rankings: { bow: { tier: 1, pos: 0 }, sword: { tier: 6, pos: 0 } } },
    { name: 'Cy', uuid: 'ab-cd', rankings: { axe: { tier: 1, pos: 0 }, ht_cart: { tier: 5, pos: 1 } } },
    { name: 'Di', points: Number.NaN, rankings: { diasmp: { tier: 3, pos: 0 } } },
  ]);
  expect(players.map((p) => [p.name, p.region, p.points, p.uuid])).toEqual([
    ['ash', 'NA', 7, ''],
    ['Cy', 'EU', 61, 'abcd'],
    ['Di', 'EU', 10, ''],
  ]);
  expect(players[0].tiers).toEqual({ NethPot: 'LT3' });
  expect([best(players[0]), bestPeak(players[0])]).toEqual(['LT3', 'HT2']);
  expect(listRows(players).map((row) => [row.player.name, row.rank])).toEqual([
    ['Cy', 1],
    ['Di', 2],
    ['ash', 3],
  ]);
  // A region filters before numbering; a search hides without renumbering.
  expect(listRows(players, { region: 'EU', search: 'd' }).map((row) => row.rank)).toEqual([2]);
  expect(listRows(players, { mode: 'Cart' }).map((row) => row.player.name)).toEqual(['Cy']);
  expect([age(59_000), age(61_000), age(7_200_000), age(3 * 86_400_000)]).toEqual([
    'just now',
    '1m ago',
    '2h ago',
    '3d ago',
  ]);
});

test('partner cards: ping bars, pictures, letters, colours and order', () => {
  expect([0, 59, 60, 119, 120, 219, 220, undefined].map(pingBars)).toEqual([0, 4, 3, 3, 2, 2, 1, 0]);
  expect(safeFavicon('data:image/png;base64,iVBOR==')).toBe('data:image/png;base64,iVBOR==');
  for (const bad of ['data:image/jpeg;base64,AAAA', 'data:image/png;base64,AA"onerror', 'x', null]) {
    expect(safeFavicon(bad)).toBe('');
  }
  expect([initials('§a My Server'), initials('9-lives')]).toEqual(['AM', '9L']);
  expect([accentColour('#a259ff'), accentColour('red'), accentColour(undefined)]).toEqual([
    '#a259ff',
    '#3a3a3a',
    '#3a3a3a',
  ]);
  expect(['1.21', 'Offline', 'In Wartung', ''].map(showsVersion)).toEqual([true, false, false, false]);
  const servers = [
    { name: 'b', status: { players: 1, pingMs: 0 } },
    { name: 'a', status: { players: 5, pingMs: 80 } },
  ];
  expect([...servers].sort(SORTS.ping).map((s) => s.name)).toEqual(['a', 'b']);
  expect([...servers].sort(SORTS.players).map((s) => s.name)).toEqual(['a', 'b']);
});

test('stats: names, minutes, and the bars and labels of the 30-day chart', () => {
  expect(['', 'Steve_12', 'two words', 'a'.repeat(17)].map(validName)).toEqual([true, true, false, false]);
  expect([0, 59, 60, 125].map(minutesText)).toEqual(['0 min', '59 min', '1 h 0 min', '2 h 5 min']);
  const daily = Array.from({ length: 30 }, (_, index) => ({
    day: `2026-12-${String(index + 1).padStart(2, '0')}`,
    minutes: index === 3 ? 0 : 1,
  }));
  const bars = chartBars(daily);
  expect(bars[3].height).toBe(2);
  // The largest day counts as at least 3 minutes.
  expect(bars[0].height).toBeCloseTo((160 - 24) / 3);
  expect(bars.filter((bar) => bar.labelled).map((bar) => bar.day.slice(8))).toEqual([
    '05',
    '10',
    '15',
    '20',
    '25',
    '30',
  ]);
  expect(bars[29].x + bars[29].width).toBeCloseTo(720);
  expect(dayLabel('2026-03-07')).toBe('7.3.');
});

test("stats: the chart's scale takes round steps, two to four under the tallest day, at the bars' heights", () => {
  const day = (minutes) => [{ day: '2026-12-01', minutes }];
  for (const [most, labels] of [
    [0, []],
    [12, ['5 min', '10 min']],
    [50, ['15 min', '30 min', '45 min']],
    [200, ['1 h', '2 h', '3 h']],
    [600, ['3 h', '6 h', '9 h']],
  ]) {
    expect(chartScale(day(most)).map((line) => line.label)).toEqual(labels);
  }
  // A line at the tallest day's minutes stands level with its bar's top.
  const [bar] = chartBars(day(120));
  const top = chartScale(day(120)).at(-1);
  expect(top.minutes).toBe(120);
  expect(top.y).toBeCloseTo(160 - bar.height);
});
