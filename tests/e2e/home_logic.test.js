import { expect, test } from '@playwright/test';
import {
  friendPlace,
  greeting,
  HERO_EMOTES,
  homeFriends,
  idleDelay,
  isNewer,
  joinAddress,
  nextEmote,
  pictureSets,
  serverList,
} from '../../web/pages/home/rules.js';

// The home's pure rules, run in Node without a browser.

test('cards on one picture take the other pictures, the vanilla one or the smaller id keeping its own', () => {
  const art = (version) => (version === '1.21.4' ? 'https://art/1.21.4.jpg' : 'version-vanilla.jpg');
  const sets = pictureSets(
    [
      { id: 'b', mcVersion: '1.21.4' },
      { id: 'z', mcVersion: '1.21.4', vanilla: true },
      { id: 'a', mcVersion: '1.21.4' },
      { id: 'old', mcVersion: '1.8.9' },
    ],
    art,
  );
  expect(Object.fromEntries(sets)).toEqual({
    z: ['https://art/1.21.4.jpg', 'zorv-bg.jpg'],
    a: ['zorv-bg.jpg'],
    b: ['news/panorama.jpg'],
    // version-vanilla.jpg is a group's own picture, so it is not offered to anyone else.
    old: ['version-vanilla.jpg', 'zorv-bg.jpg'],
  });
  const crowd = Array.from({ length: 9 }, (_, i) => ({ id: `p${i}`, mcVersion: '1.21.4' }));
  const looks = [...pictureSets(crowd, () => 'x.jpg').values()].map(String);
  expect(new Set(looks.slice(0, 7)).size).toBe(7);
  expect(looks.at(-1)).toBe('x.jpg,zorv-bg.jpg');
});

test('versions compare by whole-number parts', () => {
  const cases = [
    ['1.2.10', '1.2.9', true],
    ['1.2.9', '1.2.10', false],
    ['1.2', '1.2.0', false],
    ['1.3-beta', '1.3', false],
    ['0.3.123', '0.3.122', true],
    ['2.0.0', '', true],
  ];
  for (const [a, b, newer] of cases) expect(isNewer(a, b), `${a} > ${b}`).toBe(newer);
});

test('servers: the community, the partner, then recent ones, each address once and five at most', () => {
  const state = {
    host: 'play.community.test',
    partnerHost: 'partner.test',
    config: {
      recentServers: [
        { host: 'PLAY.Community.test', name: 'again' },
        { host: '', name: 'no address' },
        { host: 'a.test', name: 'A', lastPlayed: 1 },
        { host: 'A.TEST', name: 'A twice' },
        { host: 'b.test' },
        { host: 'c.test' },
        { host: 'd.test' },
      ],
    },
  };
  const list = serverList(state);
  expect(list.map((s) => s.host)).toEqual(['play.community.test', 'partner.test', 'a.test', 'b.test', 'c.test']);
  expect(list[3].name).toBe('b.test');
});

test("the partner's brand joins the partner server only on the community's version", () => {
  const state = (brand) => ({ mcVersion: '1.21.4', partnerHost: 'partner.test', config: { brand } });
  const cases = [
    ['tesmoor', '1.21.4', 'partner.test'],
    ['tesmoor', '1.20.1', ''],
    ['quarlix', '1.21.4', ''],
  ];
  for (const [brand, version, join] of cases) expect(joinAddress({ mcVersion: version }, state(brand))).toBe(join);
});

test('the home lists five friends, online first, each with where they are', () => {
  const friends = [
    { name: 'zed', online: true, server: 'play.quarlix.net' },
    { name: 'amy', online: false },
    { name: 'bob', online: true, server: 'Menu' },
    { name: 'cat', online: true, server: 'mc.TESMOOR.de' },
    { name: 'dan', online: true, server: '' },
    { name: 'eve', online: true, server: 'mc.example.org' },
    { name: 'fox', online: false, server: 'play.quarlix.net' },
  ];
  const shown = homeFriends(friends);
  expect(shown.map((f) => f.name)).toEqual(['bob', 'cat', 'dan', 'eve', 'zed']);
  expect(shown.map(friendPlace)).toEqual(['In the menu', 'On Tesmoor', 'In the menu', 'mc.example.org', 'On Quarlix']);
  expect(friendPlace(friends[6])).toBe('Offline');
  // The chat's own list keeps its order.
  expect(friends[0].name).toBe('zed');
});

test('the greeting follows the hour at its edges, in both languages, and names the player in its language without a name', () => {
  const cases = [
    [0, 'Ada', 'Still up, Ada?', 'Noch wach, Ada?'],
    [4, 'Ada', 'Still up, Ada?', 'Noch wach, Ada?'],
    [5, 'Ada', 'Good morning, Ada!', 'Guten Morgen, Ada!'],
    [10, 'Ada', 'Good morning, Ada!', 'Guten Morgen, Ada!'],
    [11, 'Ada', 'Hey Ada!', 'Hey Ada!'],
    [17, '', 'Hey Player!', 'Hey Spieler!'],
    [3, '', 'Still up, Player?', 'Noch wach, Spieler?'],
    [18, 'Ada', 'Good evening, Ada!', 'Guten Abend, Ada!'],
    [22, 'Ada', 'Good evening, Ada!', 'Guten Abend, Ada!'],
    [23, 'Ada', 'Late session, Ada?', 'Späte Runde, Ada?'],
  ];
  for (const [hour, name, en, de] of cases) {
    expect(greeting(hour, name), `${hour} h`).toBe(en);
    expect(greeting(hour, name, true), `${hour} h`).toBe(de);
  }
});

test('a random emote is never the one before and says one of its own texts; idle ones wait 22 to 38 s', () => {
  const names = Object.keys(HERO_EMOTES);
  for (const previous of names) {
    for (const r of [0, 0.37, 0.999999]) {
      const next = nextEmote(previous, () => r);
      expect(next.name).not.toBe(previous);
      expect(HERO_EMOTES[next.name]).toContain(next.text);
    }
  }
  // The lowest and the highest draw reach the first and the last emote that may follow.
  expect(nextEmote('greet', () => 0).name).toBe('cheer');
  expect(nextEmote('greet', () => 0.999999).name).toBe('hype');
  expect([idleDelay(() => 0), idleDelay(() => 0.999999)]).toEqual([22_000, 37_999]);
});
