// The skin pages' rules without the document: card art, captions, and the stage's motion, frame by frame.

export const PLAYER_NAME = /^[A-Za-z0-9_]{1,16}$/;

export const SOURCE_LABELS = {
  account: 'From your account',
  player: 'Player skin',
  file: 'Skin file',
  profile: 'Saved profile skin',
  modrinth: 'From Modrinth App',
};
export const sourceLabel = (source) => SOURCE_LABELS[source] ?? 'Skin';

export const itemKey = (item) => `${item.id}:${item.variant}`;
export const playerKey = (name, slim) => `p:${name}:${slim ? 1 : 0}`;

/**
 * The rectangles of a flat front view, in skin pixels: [sx, sy, w, h, tx, ty, mirrored], base layer first. A skin
 * 32 pixels high has the older layout: one arm and one leg, mirrored for the left side, and only the hat over them.
 */
export function cardArtRects(slim, older) {
  const aw = slim ? 3 : 4;
  const rects = [
    [8, 8, 8, 8, 4, 0, false],
    [20, 20, 8, 12, 4, 8, false],
    [44, 20, aw, 12, 4 - aw, 8, false],
    older ? [44, 20, aw, 12, 12, 8, true] : [36, 52, aw, 12, 12, 8, false],
    [4, 20, 4, 12, 4, 20, false],
    older ? [4, 20, 4, 12, 8, 20, true] : [20, 52, 4, 12, 8, 20, false],
    [40, 8, 8, 8, 4, 0, false],
  ];
  if (!older) {
    rects.push(
      [20, 36, 8, 12, 4, 8, false],
      [44, 36, aw, 12, 4 - aw, 8, false],
      [52, 52, aw, 12, 12, 8, false],
      [4, 36, 4, 12, 4, 20, false],
      [4, 52, 4, 12, 8, 20, false],
    );
  }
  return rects;
}

/** The preview caption for the selection. */
export function caption(lib, selected, found) {
  if (selected === 'found' && found) return `${found.name}'s skin · add it to your library to equip it.`;
  const item = lib?.items?.find((entry) => entry.id === selected);
  if (!item) return 'Pick a skin to preview it. Equipped skins change on your account at the next game start.';
  if (lib.pending?.id === item.id) return `${item.name} · goes on your account at the next game start.`;
  if (lib.current === item.id) return `${item.name} · this is the skin on your account right now.`;
  const arms = item.variant === 'slim' ? 'slim' : 'classic';
  return `${item.name} · ${arms} arms. Equip it to wear it from the next game start.`;
}

/** The pending change when it names an item of the library. */
export const pendingItem = (lib) => (lib?.pending ? lib.items?.find((item) => item.id === lib.pending.id) : undefined);

export const PLAIN_EMOTES = [
  'dance',
  'cheer',
  'clap',
  'facepalm',
  'point',
  'dab',
  'salute',
  'shrug',
  'yes',
  'no',
  'flex',
  't_pose',
  'zombie',
];
export const DANCES = ['griddy', 'loser', 'floss', 'robot', 'hype', 'air_guitar'];
export const WAVES = ['greet', 'wave'];
export const NAMETAG_LOGOS = ['red', 'green', 'yellow', 'white', 'purple'];
export const nametagLogo = (colour) => `nametag/logo_${NAMETAG_LOGOS.includes(colour) ? colour : 'white'}.png`;

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
const smoothstep = (x) => x * x * (3 - 2 * x);
const PARTS = ['head', 'body', 'leftArm', 'rightArm', 'leftLeg', 'rightLeg'];

/** The rotations of one frame: {head: {x, y, z}, …, y, capeX}. */
export function emptyPose() {
  const pose = { y: 0, capeX: 0 };
  for (const part of PARTS) pose[part] = { x: 0, y: 0, z: 0 };
  return pose;
}

// Pitch p and roll r: x = p, z = -r.
const arm = (part, p, r) => {
  part.x = p;
  part.z = -r;
};

const EMOTES = {
  dance(o, t) {
    o.leftArm.z = 0.55 + 0.48 * Math.sin(7 * t);
    o.rightArm.z = -0.55 - 0.48 * Math.sin(7 * t + 1.2);
    o.leftLeg.x = 0.35 * Math.sin(7 * t);
    o.rightLeg.x = -0.35 * Math.sin(7 * t);
    o.body.y = 0.12 * Math.sin(3.5 * t);
  },
  cheer(o, t) {
    o.leftArm.z = 2.65 + 0.12 * Math.sin(6 * t);
    o.rightArm.z = -2.65 - 0.12 * Math.sin(6 * t + 0.6);
  },
  clap(o, t) {
    o.leftArm.z = 0.85 + 0.25 * Math.sin(9 * t);
    o.rightArm.z = -0.85 - 0.25 * Math.sin(9 * t + Math.PI);
  },
  facepalm(o) {
    o.rightArm.z = -2.5;
    o.rightArm.x = -0.2;
    o.head.x = 0.28;
  },
  point(o) {
    o.rightArm.z = -1.4;
    o.rightArm.x = -0.5;
  },
  dab(o) {
    o.rightArm.z = -2.4;
    o.leftArm.z = 0.3;
    o.head.z = 0.5;
  },
  salute(o) {
    o.rightArm.z = -2.35;
    o.rightArm.x = -0.15;
  },
  shrug(o, t) {
    o.leftArm.z = 1.05;
    o.rightArm.z = -1.05;
    o.head.z = 0.08 * Math.sin(2 * t);
  },
  yes(o, t) {
    o.head.x += 0.18 * Math.sin(7 * t);
  },
  no(o, t) {
    o.head.y += 0.2 * Math.sin(6 * t);
  },
  flex(o) {
    o.leftArm.z = 2.55;
    o.rightArm.z = -2.55;
    o.leftArm.x = -0.6;
    o.rightArm.x = -0.6;
  },
  t_pose(o) {
    o.leftArm.z = 1.57;
    o.rightArm.z = -1.57;
  },
  zombie(o) {
    o.leftArm.x = -1.5;
    o.rightArm.x = -1.5;
  },
  griddy(o, t) {
    const s = Math.sin(0.82 * 20 * t);
    const a = Math.max(0, s);
    const b = Math.max(0, -s);
    arm(o.rightArm, -2.25 + 0.25 * b, -0.35);
    arm(o.leftArm, -2.25 + 0.25 * a, 0.35);
    o.rightLeg.x = -0.75 * a;
    o.leftLeg.x = -0.75 * b;
    o.head.x = -0.1 + 0.12 * Math.abs(s);
    o.y = 0.6 * Math.abs(s);
  },
  loser(o, t) {
    const q = Math.sin(20 * t);
    arm(o.rightArm, -2.55, -0.45);
    arm(o.leftArm, 0.8 * q, -0.35 - 0.3 * Math.abs(q));
    o.rightLeg.x = -0.9 * Math.max(0, q);
    o.rightLeg.z = -0.35 * Math.max(0, q);
    o.leftLeg.x = -0.9 * Math.max(0, -q);
    o.leftLeg.z = 0.35 * Math.max(0, -q);
    o.head.z = -0.18 * q;
    o.y = 0.5 * Math.abs(q);
  },
  floss(o, t) {
    const f = 1.05 * 20 * t;
    const s = Math.sin(f);
    const front = Math.cos(2 * f) > 0 ? 0.35 : -0.35;
    arm(o.rightArm, front, 0.25 + 0.55 * s);
    arm(o.leftArm, -front, -0.25 + 0.55 * s);
    o.leftLeg.z = 0.12 * s;
    o.rightLeg.z = 0.12 * s;
    o.body.z = 0.06 * s;
  },
  robot(o, t) {
    const q = Math.floor((20 * t) / 4);
    const a = q % 2 === 0 ? 1 : -1;
    const b = Math.floor(q / 2) % 2 === 0 ? 1 : -1;
    arm(o.rightArm, -1.57 - 0.6 * a, 0);
    arm(o.leftArm, -1.57 + 0.6 * a, 0);
    o.head.y += 0.45 * b;
    o.leftLeg.x = 0;
    o.rightLeg.x = 0;
    o.y = 0;
  },
  hype(o, t) {
    const p = Math.sin(1.15 * 20 * t);
    arm(o.rightArm, -2.7 + 0.9 * Math.max(0, p), 0.3);
    arm(o.leftArm, -2.7 + 0.9 * Math.max(0, -p), -0.3);
    o.head.x = 0.35 * Math.abs(p) - 0.1;
    o.y = 0.9 * Math.abs(p);
    o.rightLeg.x = -0.25 * Math.abs(p);
    o.leftLeg.x = 0.25 * Math.abs(p);
  },
  air_guitar(o, t) {
    const g = 1.4 * 20 * t;
    Object.assign(o.leftArm, { x: -1.2, y: -0.75, z: 0 });
    Object.assign(o.rightArm, { x: -0.65 + 0.35 * Math.sin(2 * g), y: 0.35, z: 0 });
    o.head.x = 0.15 + 0.3 * Math.sin(g);
    o.rightLeg.x = -0.2;
    o.leftLeg.x = 0.25;
  },
};

/** The stage's motion: idle, the head following the pointer, and one emote on top. */
export class Motion {
  constructor({ autoWave = true, random = Math.random } = {}) {
    this.random = random;
    this.autoWave = autoWave;
    this.emote = autoWave ? 'wave' : 'idle';
    this.cx = 0;
    this.cy = 0;
    this.waveStart = -10;
    this.nextWave = 2.5;
    this.t = 0;
    this.wavePhase = null;
  }

  setEmote(name) {
    this.emote = String(name || 'idle').toLowerCase();
    this.waveStart = this.t;
    this.wavePhase = null;
  }

  wave() {
    this.waveStart = this.t;
  }

  /** The pose at `t` seconds with the pointer at `look` ({x, y} in −1…1); `cape` when a cape shows. */
  frame(t, look = { x: 0, y: 0 }, cape = false) {
    const previous = this.t;
    this.t = t;
    const o = emptyPose();
    o.leftArm.z = 0.04 + 0.03 * Math.sin(1.6 * t);
    o.rightArm.z = -0.04 - 0.03 * Math.sin(1.6 * t);
    o.leftArm.x = 0.04 * Math.sin(0.9 * t);
    o.y = 0.15 * Math.sin(1.6 * t);
    this.cx += (look.x - this.cx) * 0.08;
    this.cy += (look.y - this.cy) * 0.08;
    o.head.y = 0.6 * this.cx;
    o.head.x = 0.35 * this.cy;
    if (cape) o.capeX = 0.18 + 0.05 * Math.sin(1.4 * t);

    if (EMOTES[this.emote]) EMOTES[this.emote](o, t);
    else if (this.emote === 'greet') this.greet(o, t);
    else if (this.emote === 'wave') this.waving(o, t, previous);
    return o;
  }

  greet(o, t) {
    if (this.autoWave && t > this.nextWave) {
      this.waveStart = t;
      this.nextWave = t + 8 + 5 * this.random();
    }
    const w = t - this.waveStart;
    if (w < 0 || w > 2.4) return;
    const e = smoothstep(clamp(Math.min(w / 0.35, (2.4 - w) / 0.45), 0, 1));
    o.rightArm.z = -0.04 - 2.7 * e + 0.35 * e * Math.sin(11 * w);
    o.rightArm.x = -0.2 * e;
    o.head.z = 0.06 * e * Math.sin(5.5 * w);
  }

  waving(o, t, previous) {
    if (!this.wavePhase) this.wavePhase = { phase: 0, rate: 1, target: 1, next: 0, last: t };
    const s = this.wavePhase;
    const dt = clamp(t - (s.last ?? previous), 0, 0.1);
    s.last = t;
    if (t > s.next) {
      s.target = 0.55 + 1.15 * this.random();
      s.next = t + 2.5 + 3.5 * this.random();
    }
    s.rate += (s.target - s.rate) * Math.min(1, 1.5 * dt);
    s.phase += 9 * dt * s.rate;
    const e = smoothstep(Math.min(1, t / 0.6));
    o.rightArm.z = -0.04 - 2.7 * e + 0.35 * e * Math.sin(s.phase);
    o.rightArm.x = -0.2 * e;
    o.head.z = 0.05 * e * Math.sin(s.phase / 2);
  }
}

/** The default skin, as filled rectangles [x, y, w, h, colour] on a 64 x 64 canvas. */
export function defaultSkinRects() {
  const skin = '#c99b74';
  const hair = '#382f1d';
  const shirt = '#9a722a';
  const trousers = '#3a3021';
  const shoe = '#1f1a12';
  const rects = [
    [0, 0, 32, 16, skin],
    [8, 0, 8, 8, hair],
    [24, 8, 8, 8, hair],
    [0, 8, 8, 3, hair],
    [16, 8, 8, 3, hair],
    [8, 8, 8, 2, hair],
    [9, 12, 2, 1, '#ffffff'],
    [13, 12, 2, 1, '#ffffff'],
    [10, 12, 1, 1, '#d09b3f'],
    [13, 12, 1, 1, '#d09b3f'],
    [11, 14, 2, 1, '#b5865f'],
    [16, 16, 24, 16, shirt],
    [20, 20, 8, 1, '#7a5920'],
    [20, 31, 8, 1, '#7a5920'],
  ];
  for (const [x, y] of [
    [40, 16],
    [32, 48],
  ])
    rects.push([x, y, 16, 16, skin], [x + 4, y, 4, 4, shirt], [x, y + 4, 16, 4, shirt]);
  for (const [x, y] of [
    [0, 16],
    [16, 48],
  ])
    rects.push([x, y, 16, 16, trousers], [x, y + 13, 16, 3, shoe], [x + 8, y, 4, 4, shoe]);
  return rects;
}
