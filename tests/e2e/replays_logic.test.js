import { expect, test } from '@playwright/test';
import {
  byDay,
  length,
  moveHandle,
  playerNames,
  playFrom,
  settleWithin,
  size,
  sortFor,
  timeAt,
  visible,
  wholeVideo,
} from '../../web/pages/replays/rules.js';

// The Replays page's pure rules, run in Node without a browser.

test('formats read as the page shows them', () => {
  expect([length(65.32), length(-3), length(undefined), length(59.99, true), length(125.45, true)]).toEqual([
    '1:05',
    '0:00',
    '0:00',
    '0:59.9',
    '2:05.4',
  ]);
  expect([size(0), size(1536), size(1048576), size(1048577 * 3)]).toEqual(['1 KB', '2 KB', '1024 KB', '3.0 MB']);
  expect(playerNames(['§aabc123', 'ab', ' Steve ', 'Steve', 'has space', 'x'.repeat(17)])).toEqual(['abc123', 'Steve']);
  expect(playerNames({ Alex: 1, '§cNotch': 2 })).toEqual(['Alex', 'Notch']);
  expect(playerNames('Steve')).toEqual([]);
});

test('search and order follow the open tab', () => {
  const replays = [
    { id: 'a', title: 'Fight', created: 3, seconds: 10, players: ['§aabc123'] },
    { id: 'b', title: 'Build', created: 5, seconds: 40, highlight: 'kill' },
    { id: 'c', title: 'Walk', created: 9, seconds: 20, players: ['ab'], highlight: 'other' },
  ];
  const ids = (list) => list.map((record) => record.id);
  expect(ids(visible('replays', replays, 'ABC', 'new'))).toEqual(['a']);
  expect(ids(visible('replays', replays, 'ab', 'new'))).toEqual(['a']);
  expect(ids(visible('replays', replays, '', 'long'))).toEqual(['b', 'c', 'a']);
  expect(ids(visible('replays', replays, '', 'hl'))).toEqual(['b', 'c', 'a']);
  expect(ids(visible('frames', replays, '', 'old'))).toEqual(['c', 'b', 'a']);
  expect([sortFor('frames', 'old'), sortFor('shots', 'long'), sortFor('shots', 'old')]).toEqual(['new', 'new', 'old']);

  const shots = [
    { id: 'x', pack: 'Alpha', file: 'a.png', taken: '2025-03-14 18:22:05', created: 1 },
    { id: 'y', pack: 'Beta', file: 'b.png', taken: '', created: Date.UTC(2025, 2, 14, 23) },
    { id: 'z', pack: 'Beta', file: 'c.png', taken: '2025-03-15 08:00:00', created: Date.UTC(2025, 2, 15, 8) },
  ];
  expect(ids(visible('shots', shots, 'beta', 'old'))).toEqual(['y', 'z']);
  expect(ids(visible('shots', shots, '2025-03-15', 'new'))).toEqual(['z']);
  expect(byDay(visible('shots', shots, '', 'old')).map((group) => [group.day, group.shots.length])).toEqual([
    ['2025-03-14', 2],
    ['2025-03-15', 1],
  ]);
});

test('the editor keeps its handles 0.2 s apart and knows the whole video', () => {
  const cut = { a: 1, b: 3 };
  expect(moveHandle('start', 5, cut)).toEqual({ a: 2.8, b: 3 });
  expect(moveHandle('start', -1, cut).a).toBe(0);
  expect(moveHandle('end', 0, cut).b).toBeCloseTo(1.2);
  expect(timeAt(50, 100, 200, 10)).toBe(0);
  expect(timeAt(400, 100, 200, 10)).toBe(10);
  expect(timeAt(150, 100, 200, 10)).toBe(2.5);
  expect([playFrom(0.5, cut), playFrom(2.97, cut), playFrom(2, cut)]).toEqual([1, 1, 2]);
  expect([wholeVideo({ a: 0.04, b: 9.96 }, 10), wholeVideo({ a: 0.05, b: 10 }, 10)]).toEqual([true, false]);
});

test('a list that answers late counts as its fallback', async () => {
  const late = new Promise((resolve) => setTimeout(() => resolve({ ffmpeg: false }), 60));
  expect(await settleWithin(late, 20, { ffmpeg: true })).toEqual({ ffmpeg: true });
  expect(await settleWithin(Promise.reject(new Error('x')), 20, [])).toEqual([]);
  expect(await settleWithin(Promise.resolve([1]), 20, [])).toEqual([1]);
});
