import { expect, test } from '@playwright/test';
import { adventKey, DOORS, doorClasses, withDoor } from '../../web/pages/home/advent_doors.js';
import { SYMBOLS, symbol } from '../../web/pages/home/advent_symbols.js';
import * as A from '../../web/pages/home/scene/actor_rules.js';
import { sceneBiome, sceneEvent, sceneFriends, sceneTime } from '../../web/pages/home/scene/choices.js';
import { createDuel, KITS } from '../../web/pages/home/scene/duel.js';
import { seeded } from '../../web/pages/home/scene/random.js';
import { generate } from '../../web/pages/home/scene/world.js';

// The home scene's world and choices, run in Node without a browser.

const triangles = (world) =>
  [...world.terrain, ...world.plants, ...(world.leaves ? [world.leaves] : [])].reduce(
    (sum, group) => sum + group.indices.length / 3,
    0,
  );

test('a seed and biome always give the same world, another seed another one, and an unknown biome the desert', () => {
  for (const biome of ['desert', 'forest', 'snowy', 'badlands', 'cherry']) {
    const [a, b] = [generate({ seed: 7, biome }), generate({ seed: 7, biome })];
    expect(JSON.stringify(a.terrain), biome).toBe(JSON.stringify(b.terrain));
    expect(JSON.stringify(a.plants), biome).toBe(JSON.stringify(b.plants));
    expect(JSON.stringify(a.leaves), biome).toBe(JSON.stringify(b.leaves));
    expect(JSON.stringify(generate({ seed: 8, biome }).plants), biome).not.toBe(JSON.stringify(a.plants));
  }
  const unknown = generate({ biome: 'moon' });
  expect(unknown.biome).toBe('desert');
  expect(unknown.terrain.map((g) => g.texture)).toEqual(
    expect.arrayContaining(['chiseled_sandstone', 'cut_sandstone']),
  );
  expect(generate({ biome: 'desert', village: false }).houses).toEqual([]);
});

test('every texture is one group, no face is hidden between two blocks, and the ground has no underside', () => {
  for (const biome of ['desert', 'forest', 'snowy', 'badlands', 'cherry']) {
    const world = generate({ biome });
    const textures = world.terrain.map((g) => g.texture);
    expect(new Set(textures).size, biome).toBe(textures.length);
    // Two faces at one spot are the touching sides of two blocks: both are hidden.
    const spots = new Map();
    const hidden = [];
    for (const group of world.terrain) {
      for (let q = 0; q < group.positions.length / 12; q++) {
        const corners = group.positions.slice(q * 12, q * 12 + 12);
        const centre = [0, 1, 2].map(
          (axis) => (corners[axis] + corners[axis + 3] + corners[axis + 6] + corners[axis + 9]) / 4,
        );
        const spot = centre.map((v) => v.toFixed(3)).join(',');
        if (spots.has(spot)) hidden.push(`${group.texture} and ${spots.get(spot)} at ${spot}`);
        spots.set(spot, group.texture);
      }
    }
    expect(hidden, biome).toEqual([]);
    expect(triangles(world), biome).toBeLessThan(90_000);
  }
  const lowest = Math.min(
    ...generate({ biome: 'forest' }).terrain.flatMap((g) => g.positions.filter((_, i) => i % 3 === 1)),
  );
  expect(lowest).toBeGreaterThanOrEqual(-4);
});

test('the temple, the well and three houses stand in the desert; trees grow outside the camera corridor', () => {
  const desert = generate({ biome: 'desert' });
  expect(desert.houses.map((h) => [h.x0, h.z0])).toEqual([
    [7, -16],
    [15, -10],
    [-1, -21],
  ]);
  for (const house of desert.houses) expect(house.door).toEqual([house.x0 + 3.5, house.z0 + 6]);
  const forest = generate({ biome: 'forest' });
  expect(forest.leaves.texture).toBe('dark_oak_leaves');
  expect(forest.leaves.indices.length).toBeGreaterThan(10_000);
  expect(forest.terrain.map((g) => g.texture)).toEqual(
    expect.arrayContaining(['dark_oak_log', 'dark_oak_log_top', 'oak_planks']),
  );
  expect(generate({ biome: 'cherry' }).plants.map((g) => g.texture)).toContain('pink_petals');
  expect(generate({ biome: 'badlands' }).terrain.map((g) => g.texture)).toEqual(
    expect.arrayContaining(['red_sand', 'terracotta', 'yellow_terracotta', 'red_terracotta', 'white_terracotta']),
  );
});

test('time of day follows the clock on auto, the world the season, and the advent runs from 1 to 24 December', () => {
  const at = (month, day, hour = 12) => new Date(2026, month, day, hour);
  const times = [
    [6, 'night'],
    [7, 'day'],
    [16, 'day'],
    [17, 'dusk'],
    [20, 'dusk'],
    [21, 'night'],
  ];
  for (const [hour, time] of times) expect(sceneTime('auto', at(5, 1, hour)), `${hour}:00`).toBe(time);
  expect(sceneTime(null, at(5, 1, 3))).toBe('night');
  expect(sceneTime('dusk', at(5, 1, 12))).toBe('dusk');
  expect(sceneTime('random', at(5, 1), () => 0.7)).toBe('night');

  expect(sceneBiome('forest', at(11, 1), () => 0)).toBe('forest');
  expect(sceneBiome('auto', at(11, 1), () => 0.5)).toBe('snowy');
  expect(sceneBiome('auto', at(3, 1), () => 0.4)).toBe('cherry');
  expect(sceneBiome('auto', at(6, 1), () => 0.99)).toBe('desert');

  const advent = [
    [10, 30, undefined],
    [11, 1, 'advent'],
    [11, 24, 'advent'],
    [11, 25, undefined],
    [0, 1, undefined],
  ];
  for (const [month, day, event] of advent) expect(sceneEvent(at(month, day)), `${month + 1}/${day}`).toBe(event);
});

// A duel's rules on flat ground, with what it shows counted.
function play(seconds, options = {}) {
  const seen = { spawn: 0, thrown: 0 };
  const duel = createDuel({
    arena: [1.5, 0.2],
    arenaR: 2.2,
    fx: { spawn: () => seen.spawn++, thrown: () => seen.thrown++ },
    ...options,
  });
  const kits = [duel.state.kit];
  let deaths = 0;
  for (let n = 0; n < seconds * 60; n++) {
    const before = duel.state.phase;
    duel.step(1 / 60, options.env);
    if (before === 'fight' && duel.state.phase === 'death') deaths++;
    if (duel.state.kit !== kits.at(-1)) kits.push(duel.state.kit);
  }
  return { duel, kits, deaths, seen };
}

test('one seed plays one duel; bouts end in a death and follow the kits in order after a random first', () => {
  const [a, b] = [play(90), play(90)];
  const trace = ({ duel }) => JSON.stringify(duel.state.fighters.map((f) => [f.x, f.y, f.z, f.health, f.held]));
  expect(trace(a)).toBe(trace(b));
  expect(a.kits).toEqual(b.kits);
  expect(a.deaths).toBeGreaterThanOrEqual(3);
  for (let n = 1; n < a.kits.length; n++) expect(a.kits[n]).toBe((a.kits[n - 1] + 1) % KITS.length);
  expect(KITS.map((k) => k.name)).toEqual([
    'sword',
    'axe',
    'pot',
    'nethpot',
    'mace',
    'spearmace',
    'crystal',
    'cart',
    'uhc',
  ]);
  expect(trace(play(90, { seed: 5 }))).not.toBe(trace(a));
  expect(a.seen.spawn).toBeGreaterThan(0);
  // The first kit is the page's draw; after the last comes the first.
  const fromLast = play(40, { firstKit: 8 });
  expect(fromLast.kits.slice(0, 2)).toEqual([8, 0]);
});

test('explosions hurt the attacker a quarter, hits are critical only when falling, and one spot pushes apart', () => {
  const duel = createDuel({ arena: [0, 0], arenaR: 6 });
  const [first, second] = duel.state.fighters;
  Object.assign(first, { x: 1, y: 0, z: 0 });
  Object.assign(second, { x: -1, y: 0, z: 0 });
  duel.explode(0, 0.9, 0, 3, first);
  expect(20 - first.health).toBeCloseTo((20 - second.health) / 4, 6);
  expect(20 - second.health).toBeCloseTo(2.6 * 3 * (1 - 1 / 5.1), 6);
  expect(first.vy).toBe(9);
  expect(Math.sign(first.vx)).toBe(1);

  // The swing's moment decides: in the air and falling is critical, rising or standing is not.
  const hits = [];
  for (const [onGround, vy, critical] of [
    [true, 0, false],
    [false, 3, false],
    [false, -2, true],
  ]) {
    const d = createDuel({ arena: [0, 0], arenaR: 6 });
    const [f, o] = d.state.fighters;
    Object.assign(f, { x: 0, y: onGround ? 0 : 1, z: 0, vy, onGround, hitCd: 0, special: 99 });
    Object.assign(o, { x: 1.5, y: 0, z: 0, special: 99, hitCd: 99 });
    d.step(1 / 60);
    d.step(0.13);
    hits.push([20 - o.health, critical]);
  }
  const sword = KITS[createDuel().state.kit].damage;
  expect(sword).toBeGreaterThan(0);
  for (const [taken, critical] of hits) expect(taken > 0 && taken > hits[0][0] * 1.2).toBe(critical);

  const apart = createDuel({ arena: [0, 0], arenaR: 6 });
  for (const f of apart.state.fighters) Object.assign(f, { x: 0, z: 0, special: 99, hitCd: 99 });
  apart.step(1 / 60);
  expect(apart.state.fighters[0].x).toBeLessThan(0);
  expect(apart.state.fighters[1].x).toBeGreaterThan(0);
});

test('with the launch sign standing the fighters stop, turn to it and wave one after the other', () => {
  const duel = createDuel({ arena: [0, 0] });
  const sign = { t: 0, x: 0, z: 6 };
  const waves = [];
  for (let n = 0; n < 120; n++) {
    sign.t += 1 / 60;
    duel.step(1 / 60, { sign });
    waves.push(duel.state.fighters.map((f) => f.wave));
  }
  const start = (i) => waves.findIndex((w) => w[i]) / 60;
  expect(start(0)).toBeCloseTo(1.2, 1);
  expect(start(1)).toBeCloseTo(1.5, 1);
  for (const f of duel.state.fighters) {
    expect(Math.hypot(f.vx, f.vz)).toBeLessThan(0.2);
    expect(f.yaw).toBeCloseTo(Math.atan2(0 - f.x, 6 - f.z), 6);
  }
});

// The own figure, the friends and the gift, on flat ground at height 4.
const flat = () => 4;
const run = (s, seconds, home = [0, 0], random = () => 0.5) => {
  for (let n = 0; n < seconds * 60; n++) A.stepSelf(s, 1 / 60, home, flat, random);
  return s;
};

test('a dropped figure bounces once, settles, walks home after 5 s and waves; a far drag stops 4.5 away', () => {
  const me = A.createSelf([0, 0], flat);
  A.grab(me);
  for (let n = 0; n < 40; n++) A.dragTo(me, A.dragTarget([0, 0], { x: 9, y: 7.55, z: 0 }, flat));
  expect(me.x).toBeCloseTo(4.5, 3);
  expect(me.y).toBeCloseTo(6.2, 3);
  expect(A.dragTarget([0, 0], { x: 1, y: 0, z: 0 }, flat).y).toBeCloseTo(4.45);

  A.drop(me);
  expect(me.mode).toBe('drop');
  run(me, 1.5, [0, 0]);
  expect(me.bounces).toBe(1);
  expect(me.y).toBe(4);
  expect(me.mode).toBe('drop');
  run(me, 3.55);
  expect(me.mode).toBe('return');
  run(me, 4.5 / 3.6 + 0.1);
  expect(me.mode).toBe('home');
  expect(me.wave).toBe(false);
  run(me, 0.45);
  expect(me.wave).toBe(true);
});

test('emotes play at home, queued ones first, and waiting ones wait for home; hovering waves with a delay off', () => {
  const me = A.createSelf([0, 0], flat);
  run(me, 1.25, [0, 0], () => 0.99);
  expect(me.emote).toBe('salute');
  run(me, 2.3);
  expect(me.emote).toBe(null);
  A.queueEmote(me, 'cheer');
  expect(me.emote).toBe('cheer');
  run(me, 3);

  A.hoverSelf(me, true);
  run(me, 0.1);
  expect(me.wave).toBe(true);
  A.hoverSelf(me, false);
  run(me, 0.3);
  expect(me.wave).toBe(true);
  run(me, 0.2);
  expect(me.wave).toBe(false);

  A.grab(me);
  A.queueEmote(me, 'wave');
  expect(me.emote).toBe(null);
  expect(me.queued).toBe('wave');
});

test('the sign pops with an overshoot, its letters follow at 15 a second, and spots grow in rows', () => {
  expect(A.signScale(0.3)).toBe(0.001);
  const sizes = Array.from({ length: 60 }, (_, n) => A.signScale(0.4 + n / 100));
  expect(Math.max(...sizes)).toBe(1);
  expect(sizes.at(-1)).toBe(1);
  expect(A.signScale(0.45)).toBeGreaterThan(0.6);
  expect([0.6, 0.8, 1.7, 9].map((t) => A.signChars(t, 30))).toEqual([0, 1, 15, 30]);

  const spots = A.friendSpots(A.DEFAULT_SPOTS, 9);
  expect(spots.slice(5)).toEqual([
    [8.9, 3.1],
    [8.9, 5.2],
    [10.4, 1.5],
    [10.4, 3.7],
  ]);
  expect(A.friendSpots(A.DEFAULT_SPOTS, 3)).toHaveLength(5);
});

test('the gift lies by the day; friends go in by status and only ten stand', () => {
  expect(A.giftOf(8, 3)).toEqual({ house: 2, spot: 0 });
  expect(A.giftOf(5, 4)).toEqual({ house: 1, spot: 3 });
  expect(A.giftOf(8, 0)).toEqual({ house: -1, spot: -1 });

  const list = [
    { name: 'zed', online: true },
    { name: 'Anna', online: false },
    { name: 'bob', online: true, server: 'play.example.org' },
    { name: 'Cleo', online: true, status: 'AFK' },
    ...Array.from({ length: 8 }, (_, i) => ({ name: `off${i}`, online: false })),
  ];
  const friends = sceneFriends(list);
  expect(friends).toHaveLength(10);
  expect(friends.slice(0, 4)).toEqual([
    { name: 'bob', skin: 'skin/bob.png', status: 'ingame' },
    { name: 'Cleo', skin: 'skin/Cleo.png', status: 'away' },
    { name: 'zed', skin: 'skin/zed.png', status: 'online' },
    { name: 'Anna', skin: 'skin/Anna.png', status: 'offline' },
  ]);
  expect(
    A.sameFriends(
      friends,
      friends.map((f) => ({ ...f })),
    ),
  ).toBe(true);
  expect(A.sameFriends(friends, [{ ...friends[0], status: 'away' }, ...friends.slice(1)])).toBe(false);
});

test('in tag the chaser catches, the caught one jumps and chases after a pause, and nobody leaves the field', () => {
  const players = [
    { x: 0, z: 0, yaw: 0 },
    { x: 1.5, z: 0, yaw: 0 },
    { x: -2, z: 1, yaw: 0 },
  ];
  const game = { chaser: null, cool: 0 };
  const chasers = [];
  let jumps = 0;
  const random = seeded(3);
  let widest = 0;
  for (let n = 0; n < 60 * 30; n++) {
    A.stepTag(game, players, [0, 0], 1 / 60, random);
    for (const p of players) {
      if (p.jump) jumps++;
      p.jump = false;
      widest = Math.max(widest, Math.hypot(p.x, p.z));
    }
    if (chasers.at(-1) !== game.chaser) chasers.push(game.chaser);
  }
  expect(widest).toBeLessThanOrEqual(2.6 + 1e-9);
  expect(chasers.length).toBeGreaterThan(2);
  expect(jumps).toBe(chasers.length - 1);
  expect(A.stepTag({ chaser: null }, [players[0]], [0, 0], 0.1).chaser).toBe(null);
});

test('each year keeps its own doors; a door opens once, and doors after today are locked', () => {
  expect(DOORS).toHaveLength(24);
  expect(DOORS.every((d) => d.symbol && d.title.length === 2 && d.text.length === 2)).toBe(true);
  // Every door names a drawn symbol, and every symbol is a clean rectangle of known colours.
  expect(DOORS.filter((d) => !SYMBOLS[d.symbol]).map((d) => d.symbol)).toEqual([]);
  for (const [name, rows] of Object.entries(SYMBOLS)) {
    expect(new Set(rows.map((row) => row.length)).size, name).toBe(1);
    expect(String(symbol(name)), name).toMatch(
      /^<svg [^>]*viewBox="0 0 \d+ \d+"[^>]*>(<rect [^>]*fill="#[0-9a-f]{6}"\/>)+<\/svg>$/,
    );
  }
  expect(adventKey(new Date(2026, 11, 8))).toBe('mirn.advent.2026');
  expect(adventKey(new Date(2027, 0, 1))).toBe('mirn.advent.2027');
  expect(withDoor(withDoor({ opened: [3] }, 8), 8)).toEqual({ opened: [3, 8] });
  expect(withDoor(null, 1)).toEqual({ opened: [1] });
  expect(withDoor({ opened: 'junk' }, 2)).toEqual({ opened: [2] });
  const table = [
    [3, 'open'],
    [8, 'today sel'],
    [9, 'lock'],
    [5, ''],
  ];
  for (const [n, classes] of table) expect(doorClasses(n, 8, [3], 8), `door ${n}`).toBe(classes);
});
