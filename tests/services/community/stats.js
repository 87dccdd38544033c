import { reply } from '../kit/router.js';

// Stats, leaderboards and the Stelmor tier list of the community backend. Stats and leaderboards need a login; the
// tier service is public. Every player's numbers are made from the name, so that they stay the same between runs.

const DAY = 86_400_000;
const BOARDS = {
  playtime: 'h',
  advancements: 'advancements',
  streak: 'days',
  coins: 'credits',
  ffa_kills: 'kills',
};

/** A small repeatable sequence of numbers for a name. */
function numbers(name) {
  let seed = [...name].reduce((sum, letter) => (sum * 31 + letter.charCodeAt(0)) >>> 0, 7);
  return (limit) => {
    seed = (seed * 1103515245 + 12345) >>> 0;
    return seed % limit;
  };
}

const dashless = (uuid) => String(uuid).replaceAll('-', '').toLowerCase();

export function statsOf(name, hidden = false) {
  const next = numbers(name);
  const today = Math.floor(Date.now() / DAY);
  const daily = Array.from({ length: 30 }, (_, index) => {
    const day = new Date((today - 29 + index) * DAY).toISOString().slice(0, 10);
    return { day, minutes: index % 6 === 2 ? 0 : 15 + next(180) };
  });
  const kills = 120 + next(400);
  const deaths = 80 + next(300);
  return {
    name,
    leaderboardHidden: hidden,
    advancements: 40 + next(60),
    playtime: {
      totalHours: 80 + next(400),
      bestSessionMinutes: 120 + next(300),
      daily,
      servers: [
        { server: 'Lobby', minutes: 300 + next(600) },
        { server: 'FFA', minutes: 900 + next(1200) },
        { server: 'Lifesteal', minutes: 400 + next(900) },
        { server: 'Hardcore', minutes: next(300) },
      ],
    },
    pvp: {
      kills,
      deaths,
      kd: Math.round((kills / deaths) * 100) / 100,
      bestStreak: 5 + next(20),
      ffaKills: 60 + next(200),
      ffaBestStreak: 3 + next(12),
      servers: [
        { server: 'FFA', kills: Math.round(kills * 0.7), deaths: Math.round(deaths * 0.6), bestStreak: 9 + next(8) },
        { server: 'Lifesteal', kills: Math.round(kills * 0.3), deaths: Math.round(deaths * 0.4), bestStreak: 4 },
      ],
    },
    client: {
      fpsAvg: 140 + next(200),
      pingAvg: 20 + next(60),
      maxCps: 9 + next(8),
      blocksWalked: 150000 + next(500000),
      damageDealt: 8000 + next(20000),
      damageTaken: 6000 + next(15000),
    },
  };
}

const NAMES = [
  'Vexlyn',
  'Crater_Kid',
  'NightOwl',
  'Brindle',
  'AdaBuilds',
  'Marrow',
  'Kestrel',
  'TidalPvP',
  'Quillon',
  'Ashgrove',
  'Rook',
  'Emberly',
  'Fjordan',
  'Sable_',
];
const MODES = [
  'sword',
  'axe',
  'mace',
  'nethpot',
  'spear_mace',
  'pot',
  'smp',
  'uhc',
  'vanilla',
  'cart',
  'diasmp',
  'diamond_crystal',
];
const REGIONS = ['eu', 'na', 'eu', 'as', 'eu'];
const UUIDS = {
  AdaBuilds: '2f9c7a41b3e04d0f8a66c1d25e7b9f03',
  BoMines: '7d1e0b95c4a84f6e9b23d8a0f1c5e742',
};

function tierPlayer(name, index) {
  const next = numbers(`tier ${name}`);
  const rankings = {};
  for (const mode of MODES) {
    if (next(3) === 0) continue;
    const tier = Math.min(5, 1 + Math.floor((index + next(6)) / 3));
    const pos = next(2);
    const better = next(4) === 0 && tier > 1;
    rankings[mode] = { tier, pos, peak_tier: better ? tier - 1 : tier, peak_pos: better ? 0 : pos };
  }
  const uuid = UUIDS[name] ?? `${index.toString(16).padStart(2, '0')}${'5a7e'.repeat(7)}e1`;
  return { name, uuid, region: REGIONS[index % REGIONS.length], points: 'computed', rankings };
}

export default function stats(host, state, { strict, signedIn, refuse, body, HOST }) {
  const hidden = new Set();
  state.stats = {
    hidden,
    /** Replaces the tier list that /tiers/list serves; `tiersDown` makes it answer with that status. */
    tierEntries: NAMES.map(tierPlayer),
    tiersDown: 0,
  };

  host(HOST)
    .get(
      '/stats',
      signedIn((request, login) => {
        const name = request.query.name ?? login.name;
        if (!/^\w{1,16}$/.test(name)) throw reply(404, { error: 'No such player' });
        return statsOf(name, hidden.has(dashless(login.uuid)) && name === login.name);
      }),
    )
    .get(
      '/leaderboard',
      signedIn(({ query }) => {
        const board = query.board;
        if (!(board in BOARDS)) throw reply(404, { error: 'unknown leaderboard' });
        const entries = [...NAMES, 'AdaBuilds']
          .filter((name, index, all) => all.indexOf(name) === index)
          .map((name) => ({ name, value: numbers(`${board} ${name}`)(board === 'playtime' ? 900 : 3000) }))
          .sort((a, b) => b.value - a.value)
          .map((entry, index) => ({ rank: index + 1, uuid: UUIDS[entry.name] ?? '', ...entry }));
        return { entries, unit: BOARDS[board] };
      }),
    )
    .post(
      '/me/leaderboard',
      signedIn((request, login) => {
        const { hidden: hide } = body(request);
        if (typeof hide !== 'boolean') refuse(request, 'hidden is a boolean');
        if (hide) hidden.add(dashless(login.uuid));
        else hidden.delete(dashless(login.uuid));
        return { hidden: hide };
      }),
    )
    .get(
      '/tiers/list',
      strict((request) => {
        if (request.headers.authorization) refuse(request, 'the tier service takes no login');
        if (request.query.mode !== 'overall' || request.query.limit !== '100')
          refuse(request, 'mode=overall&limit=100');
        if (state.stats.tiersDown) throw reply(state.stats.tiersDown, { error: 'tier service unavailable' });
        return { entries: state.stats.tierEntries };
      }),
    )
    .get(
      '/tiers',
      strict((request) => {
        if (request.headers.authorization) refuse(request, 'the tier service takes no login');
        const found = state.stats.tierEntries.find((entry) => dashless(entry.uuid) === dashless(request.query.uuid));
        if (!found) throw reply(404, { error: 'not ranked' });
        return found;
      }),
    );
}
