// The rules of the scene's answering actors without any drawing: the own figure's moods and moves, the friends'
// spots and their game of tag, the launch sign's pop and the day's gift.

export const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, v));
export const smoothstep = (x) => {
  const k = clamp(x, 0, 1);
  return k * k * (3 - 2 * k);
};
/** Eases an angle toward another by the shorter way at `rate` per second. */
export function easeAngle(from, to, rate, dt) {
  let d = (to - from) % (2 * Math.PI);
  if (d > Math.PI) d -= 2 * Math.PI;
  if (d < -Math.PI) d += 2 * Math.PI;
  return from + d * Math.min(1, rate * dt);
}

/**
 * Moves `p` (its x and z) up to `speed * dt` toward `to` = [x, z]. Gives the step taken, the distance left and the
 * heading of the way, which is null where p stays put, within `still` of the point.
 */
export function stepToward(p, to, speed, dt, still = 1e-6) {
  const dx = to[0] - p.x;
  const dz = to[1] - p.z;
  const d = Math.hypot(dx, dz);
  const step = Math.min(d, speed * dt);
  if (d <= still) return { step, left: d - step, heading: null };
  p.x += (dx / d) * step;
  p.z += (dz / d) * step;
  return { step, left: d - step, heading: Math.atan2(dx, dz) };
}

export const EMOTES = ['wave', 'cheer', 'salute'];
const emoteLength = (name) => (name === 'salute' ? 2.2 : 2.8);
const GRAVITY = 26;
const WALK = 3.6;
const HOVER_HOLD = 0.4;

/** The own figure at its home point `home` = [x, z] on the ground `ground(x, z)`. */
export function createSelf(home, ground) {
  return {
    mode: 'home',
    x: home[0],
    y: ground(home[0], home[1]),
    z: home[1],
    vy: 0,
    modeT: 0,
    emoteT: 1.2,
    emoteLeft: 0,
    emote: null,
    queued: null,
    hover: false,
    hoverLeft: 0,
    wave: false,
    waveIn: -1,
    waveLeft: 0,
    bounces: 0,
    walkYaw: 0,
    limb: 0,
    limbAmt: 0,
    target: null,
  };
}

export function hoverSelf(s, on) {
  s.hover = !!on;
  if (on) s.hoverLeft = HOVER_HOLD;
}

/** Queues an emote; at home it plays at once. */
export function queueEmote(s, name) {
  s.queued = name;
  if (s.mode === 'home') playEmote(s, name);
}

function playEmote(s, name) {
  s.emote = name;
  s.emoteLeft = emoteLength(name);
  s.queued = null;
}

/** Starts a walk to `target` = [x, z] in mode `mode` ("return" or "visit"). */
function walkTo(s, mode, target) {
  s.mode = mode;
  s.modeT = 0;
  s.target = target;
}

export function grab(s) {
  s.mode = 'drag';
  s.modeT = 0;
  s.vy = 0;
  s.emote = null;
  s.emoteLeft = 0;
}

/**
 * Where a dragged figure wants to be: the pointer's hit point `hit` on the figure's plane, at most 4.5 from home
 * sideways, its feet 1.35 below the pointer but between 0.45 and 2.2 above the ground there.
 */
export function dragTarget(home, hit, ground) {
  let dx = hit.x - home[0];
  let dz = hit.z - home[1];
  const d = Math.hypot(dx, dz);
  if (d > 4.5) {
    dx *= 4.5 / d;
    dz *= 4.5 / d;
  }
  const x = home[0] + dx;
  const z = home[1] + dz;
  const g = ground(x, z);
  return { x, y: clamp(hit.y - 1.35, g + 0.45, g + 2.2), z };
}

/** One drag event: 70 % of the way to the target. */
export function dragTo(s, target) {
  if (s.mode !== 'drag') return;
  s.x += 0.7 * (target.x - s.x);
  s.y += 0.7 * (target.y - s.y);
  s.z += 0.7 * (target.z - s.z);
}

export function drop(s) {
  if (s.mode !== 'drag') return;
  s.mode = 'drop';
  s.modeT = 0;
  s.vy = 0;
}

/** Sends the figure to the calendar (`target`), or back home with null. */
export function visit(s, target) {
  if (target) walkTo(s, 'visit', target);
  else if (s.mode === 'visit') walkTo(s, 'return', null);
}

function walk(s, to, dt) {
  const { step, left, heading } = stepToward(s, to, WALK, dt);
  if (heading !== null) s.walkYaw = heading;
  s.limb += 4.2 * step;
  s.limbAmt += (1 - s.limbAmt) * Math.min(1, 8 * dt);
  return left;
}

/**
 * Advances the own figure by dt: `home` is its home point now, `ground` the ground height, `random` a 0..1 source.
 * Afterwards `wave`, `emote`, `limb`, `limbAmt` and the place say how to draw it.
 */
export function stepSelf(s, dt, home, ground, random = Math.random) {
  s.modeT += dt;
  if (!s.hover) s.hoverLeft = Math.max(0, s.hoverLeft - dt);
  const hovered = s.hover || s.hoverLeft > 0;
  if (s.emoteLeft > 0) {
    s.emoteLeft -= dt;
    if (s.emoteLeft <= 0) s.emote = null;
  }
  let wave = false;
  if (s.mode === 'home') {
    s.x = home[0];
    s.z = home[1];
    s.y = ground(s.x, s.z);
    s.limbAmt *= Math.max(0, 1 - 8 * dt);
    s.emoteT -= dt;
    if (s.emoteT <= 0) {
      playEmote(s, s.queued ?? EMOTES[Math.floor(random() * EMOTES.length) % EMOTES.length]);
      s.emoteT = 9 + 7 * random();
    }
    if (s.waveIn >= 0) {
      s.waveIn -= dt;
      if (s.waveIn < 0) s.waveLeft = 1.2;
    }
    s.waveLeft = Math.max(0, s.waveLeft - dt);
    wave = !s.emote && (hovered || s.waveLeft > 0);
  } else if (s.mode === 'drop') {
    s.vy -= GRAVITY * dt;
    s.y += s.vy * dt;
    const g = ground(s.x, s.z);
    if (s.y <= g) {
      s.y = g;
      s.vy = s.vy < -3 ? -s.vy / 4 : 0;
      if (s.vy) s.bounces++;
    }
    s.limbAmt *= Math.max(0, 1 - 6 * dt);
    wave = hovered;
    if (s.modeT >= 5 && s.y <= g + 1e-6) walkTo(s, 'return', null);
  } else if (s.mode === 'return' || s.mode === 'visit') {
    const to = s.mode === 'return' ? home : s.target;
    const left = walk(s, to, dt);
    s.y = ground(s.x, s.z);
    if (left <= 0.06) {
      if (s.mode === 'return') {
        s.mode = 'home';
        s.modeT = 0;
        s.limbAmt = 0;
        s.waveIn = 0.4;
      } else {
        s.limbAmt *= Math.max(0, 1 - 8 * dt);
        s.arrived = true;
      }
    } else s.arrived = false;
  }
  s.wave = wave;
  return s;
}

/** The launch sign's size at t seconds after `launch`: nothing, then a pop with an overshoot. */
export function signScale(t) {
  if (t < 0.4) return 0.001;
  return Math.min(
    1,
    0.6 + 0.4 * smoothstep((t - 0.4) / 0.18) + 0.12 * Math.sin(Math.PI * Math.min(1, (t - 0.4) / 0.25)),
  );
}

/** Characters of the sign's text shown at t: 15 a second from 0.7 s. */
export const signChars = (t, total) => clamp(Math.floor(15 * (t - 0.7)), 0, total);

export const DEFAULT_SPOTS = [
  [6.4, 3.4],
  [8.1, 0.9],
  [8.5, 2.6],
  [9.6, 4.6],
  [5.2, 5.6],
];

/** The friends' spots for n friends: the given ones, then more rows behind them. */
export function friendSpots(spots, n) {
  const out = spots.map((p) => [...p]);
  while (out.length < n) {
    const b = out.length - 4;
    const row = Math.floor(b / 3);
    out.push([8.9 + 1.5 * row, [0.9, 3.1, 5.2][b % 3] + 0.6 * (row % 2)]);
  }
  return out;
}

/** The day's gift: its house and search spot (chest, barrel, table, bed), or -1s without houses. */
export function giftOf(day, houses) {
  if (!houses) return { house: -1, spot: -1 };
  return { house: day % houses, spot: (7 * day) % 4 };
}

/** True when both friend lists draw the same (name, status and skin of each, in order). */
export function sameFriends(a, b) {
  if (a.length !== b.length) return false;
  return a.every((f, i) => f.name === b[i].name && f.status === b[i].status && f.skin === b[i].skin);
}

const FIELD = 2.6;

/**
 * One step of the friends' tag game. `players` are {x, z, yaw} records of those playing, `game` keeps the chaser
 * (an index into players), the cool-down and the strollers' goals. A tagged player gets `jump` set.
 */
export function stepTag(game, players, centre, dt, random = Math.random) {
  if (players.length < 2) return game;
  if (!players.includes(game.chaser)) {
    game.chaser = players[0];
    game.cool = 0;
  }
  game.cool = Math.max(0, (game.cool ?? 0) - dt);
  const chaser = game.chaser;
  const move = (p, tx, tz, speed) => {
    const { step, heading } = stepToward(p, [tx, tz], speed, dt, 1e-4);
    if (heading === null) return 0;
    p.yaw = easeAngle(p.yaw ?? 0, heading, 9, dt);
    return step;
  };
  let prey = null;
  let best = Infinity;
  for (const p of players) {
    if (p === chaser) continue;
    const d = Math.hypot(p.x - chaser.x, p.z - chaser.z);
    if (d < best) {
      best = d;
      prey = p;
    }
  }
  chaser.speed = game.cool > 0 ? 0 : move(chaser, prey.x, prey.z, 3.5) / Math.max(dt, 1e-6);
  for (const p of players) {
    if (p === chaser) continue;
    const dx = p.x - chaser.x;
    const dz = p.z - chaser.z;
    const d = Math.hypot(dx, dz);
    let step;
    if (d < 3.2 && d > 1e-4) {
      step = move(p, p.x + (dx / d) * 2, p.z + (dz / d) * 2, 3.1);
    } else {
      p.goalT = (p.goalT ?? 0) - dt;
      if (!p.goal || p.goalT <= 0) {
        const a = 2 * Math.PI * random();
        const r = 2.08 * Math.sqrt(random());
        p.goal = [centre[0] + r * Math.cos(a), centre[1] + r * Math.sin(a)];
        p.goalT = 2.5;
      }
      step = move(p, p.goal[0], p.goal[1], 1.1);
    }
    p.speed = step / Math.max(dt, 1e-6);
  }
  for (const p of players) {
    const dx = p.x - centre[0];
    const dz = p.z - centre[1];
    const d = Math.hypot(dx, dz);
    if (d > FIELD) {
      p.x = centre[0] + (dx / d) * FIELD;
      p.z = centre[1] + (dz / d) * FIELD;
    }
  }
  if (game.cool <= 0 && prey && Math.hypot(prey.x - chaser.x, prey.z - chaser.z) < 0.75) {
    game.chaser = prey;
    game.cool = 1.1;
    prey.jump = true;
  }
  return game;
}
