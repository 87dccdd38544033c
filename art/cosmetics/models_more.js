// More cosmetics written with the voxel kit; the places follow the same rules as models.js.
import { both, box, drawn, mirrored, part } from './voxels.js';

const hat = (name, boxes, extra) => part(name, [0, -8, 0], boxes, extra);
const ring = (r, y, h, colour) => [
  box([-r, y, -r], [2 * r, h, 1], colour),
  box([-r, y, r - 1], [2 * r, h, 1], colour),
  box([-r, y, -r + 1], [1, h, 2 * r - 2], colour),
  box([r - 1, y, -r + 1], [1, h, 2 * r - 2], colour),
];
const flapping = (left, right, speed, amp) => [
  { part: left, prop: 'yaw', fn: 'sin', speed, amp, phase: 0 },
  { part: right, prop: 'yaw', fn: 'sin', speed, amp: -amp, phase: 0 },
];
const hover = (name, speed = 0.1, amp = 0.4) => ({ part: name, prop: 'y', fn: 'sin', speed, amp, phase: 0 });

// A butterfly's left wing seen from behind: the broad fore wing over the rounded hind wing, dark edges with pale
// spots, the colour deepening towards the body.
const BUTTERFLY = drawn(
  [
    '.......EEE.',
    '.....EEBBSE',
    '...EEBBBBBE',
    '..EBBBBBBSE',
    '.EDBBBBBBBE',
    'EDDBBBBBBE.',
    'EDDDBBBBE..',
    'EDDDDBEE...',
    'EDDDDBBE...',
    'EDDDBBBSE..',
    '.EDDBBBBE..',
    '.EDDBBBE...',
    '..EEBSE....',
    '...EEE.....',
  ],
  { E: 'edge', B: 'blue', D: 'deep', S: 'spot' },
  [1, -7, 0],
);

// A bat's left wing: bones fanning out from the arm, the skin between them scalloped at the edge.
const BAT = drawn(
  [
    'BBBBBBBBBBBB',
    'BSSSBSSSSBSB',
    'BSSSBSSSSBSB',
    'BSSSSBSSSBS.',
    'BSSSSBSSBSS.',
    'SSSSSSBSBS..',
    'SSS.SSSB.S..',
    'SS...SS......',
    'S.....S......',
  ],
  { B: 'bone', S: 'skin' },
  [1, -1, 0],
  0.4,
);

// A fairy's left wing: long, narrow and clear, with a light vein along it and a smaller one below.
const FAIRY = drawn(
  [
    '........EE',
    '.......ESE',
    '......ESSE',
    '.....ESVSE',
    '....ESVSE.',
    '...ESVSSE.',
    '..ESVSSE..',
    '.ESVSSE...',
    'EVVSSE....',
    'ESVE......',
    'ESSVE.....',
    '.ESSVE....',
    '..ESSE....',
    '...EE.....',
  ],
  { E: 'edge', S: 'shimmer*', V: 'vein*' },
  [1, -8, 0],
);

export const MORE_MODELS = {
  witch_hat: {
    palette: { cloth: 0x4b2d73, band: 0x2a1840, buckle: 0xd8b35a },
    parts: [
      hat('hat', [
        box([-6, -1, -6], [12, 1, 12], 'cloth'),
        box([-4, -3, -4], [8, 2, 8], 'band'),
        box([-0.5, -2.8, -4.2], [1, 1.6, 0.3], 'buckle'),
        box([-3, -6, -3], [6, 3, 6], 'cloth'),
        box([-2, -8, -1.5], [4, 2, 4], 'cloth'),
        box([-1, -9.5, 0.5], [2, 2, 2], 'cloth'),
        box([-0.5, -10, 2], [1, 1, 2], 'cloth'),
      ]),
    ],
  },
  wizard_hat: {
    palette: { cloth: 0x2f4fb5, 'star*': 0xffe45c, trim: 0x1d2f70 },
    parts: [
      hat('hat', [
        box([-5, -1, -5], [10, 1, 10], 'trim'),
        box([-4, -4, -4], [8, 3, 8], 'cloth'),
        box([-3, -7, -3], [6, 3, 6], 'cloth'),
        box([-2, -10, -2], [4, 3, 4], 'cloth'),
        box([-1, -13, -1], [2, 3, 2], 'cloth'),
        box([-1, -3, -4.2], [1, 1, 0.2], 'star*'),
        box([1.5, -6, -3.2], [1, 1, 0.2], 'star*'),
        box([-2, -8.5, -2.2], [1, 1, 0.2], 'star*'),
      ]),
    ],
    fx: [{ type: 'enchant', at: 'head_top', rate: 2, size: 0.35, vel: [0, 0.02, 0], spread: 0.25 }],
  },
  bunny_ears: {
    palette: { fur: 0xf5f0f0, inner: 0xf2a7b8 },
    parts: [
      part('ear_left', [-2, -8, 0], [box([-1, -7, 0], [2, 7, 1], 'fur'), box([-0.5, -6, -0.1], [1, 5, 0.1], 'inner')], {
        rot: [0, 0, -0.15],
      }),
      part('ear_right', [2, -8, 0], [box([-1, -7, 0], [2, 7, 1], 'fur'), box([-0.5, -6, -0.1], [1, 5, 0.1], 'inner')], {
        rot: [0.3, 0, 0.25],
      }),
    ],
    anims: [{ part: 'ear_right', prop: 'pitch', fn: 'sin', speed: 0.07, amp: 0.12, phase: 0 }],
  },
  headphones: {
    palette: { band: 0x3a3f4b, pad: 0x1c1f26, 'light*': 0x4fc3f7 },
    parts: [
      part(
        'phones',
        [0, 0, 0],
        [
          box([-4.5, -9, -1], [9, 1, 2], 'band'),
          ...both([
            box([4, -8, -1], [1, 4, 2], 'band'),
            box([4, -5, -2], [1.5, 3, 3], 'pad'),
            box([5.4, -4, -1], [0.2, 1, 1], 'light*'),
          ]),
        ],
      ),
    ],
  },
  zorv_mask: {
    palette: { mask: 0x7b3fe4, dark: 0x3b1a78, 'eye*': 0xe3c8ff },
    parts: [
      part(
        'mask',
        [0, -4, -4],
        [
          box([-4, -3, -0.6], [8, 5, 0.6], 'mask'),
          box([-4, 2, -0.6], [8, 1, 0.6], 'dark'),
          box([-3, -1.5, -0.7], [2, 1, 0.1], 'eye*'),
          box([1, -1.5, -0.7], [2, 1, 0.1], 'eye*'),
          box([-0.5, -3.5, -0.8], [1, 2, 0.3], 'dark'),
        ],
      ),
    ],
  },
  bandana: {
    palette: { cloth: 0xb3261e, dot: 0xf5efe6 },
    parts: [
      part(
        'bandana',
        [0, -2, -4],
        [
          box([-4.2, -1, -0.5], [8.4, 3, 0.5], 'cloth'),
          box([-3, 2, -0.5], [6, 1, 0.5], 'cloth'),
          box([-1, 3, -0.5], [2, 1, 0.5], 'cloth'),
          box([-2.5, 0, -0.6], [0.6, 0.6, 0.1], 'dot'),
          box([1.5, 0.5, -0.6], [0.6, 0.6, 0.1], 'dot'),
          box([-4.3, -1, 0], [0.3, 2, 8.3], 'cloth'),
          box([4, -1, 0], [0.3, 2, 8.3], 'cloth'),
        ],
      ),
    ],
  },
  totem_belt: {
    palette: { leather: 0x5a3a1e, gold: 0xe0b74a, green: 0x3fa34d },
    parts: [
      part(
        'belt',
        [0, 9, 0],
        [
          ...ring(4.5, 0, 1.5, 'leather').map((b) => ({
            ...b,
            at: [b.at[0], b.at[1], b.at[2] * 0.55],
            size: [b.size[0], b.size[1], b.size[2] * 0.55 || 0.6],
          })),
          box([-1.5, -1, -2.8], [3, 3.5, 0.6], 'gold'),
          box([-0.5, 0, -2.9], [1, 1, 0.1], 'green'),
        ],
      ),
    ],
  },
  axe_back: {
    palette: { handle: 0x6d4c2e, head: 0x9aa4ad, edge: 0xdfe6ea },
    parts: [
      part(
        'axe',
        [0, 6, 2.5],
        [
          box([-0.5, -7, 0], [1, 14, 1], 'handle'),
          box([0.5, -7, 0], [4, 4, 1], 'head'),
          box([4.5, -7.5, 0], [1, 5, 1], 'edge'),
          box([-2.5, -6, 0], [3, 2, 1], 'head'),
        ],
        { rot: [0, 0, -0.6] },
      ),
    ],
  },
  mace_back: {
    palette: { handle: 0x4a3520, head: 0x8d8f99, spike: 0xc9ccd4 },
    parts: [
      part(
        'mace',
        [0, 6, 2.5],
        [
          box([-0.5, -3, 0], [1, 10, 1], 'handle'),
          box([-2, -7, -0.5], [4, 4, 2], 'head'),
          box([-0.5, -8, 0], [1, 1, 1], 'spike'),
          box([-3, -5.5, 0], [1, 1, 1], 'spike'),
          box([2, -5.5, 0], [1, 1, 1], 'spike'),
          box([-0.5, -5.5, 1.5], [1, 1, 1], 'spike'),
        ],
        { rot: [0, 0, 0.6] },
      ),
    ],
  },
  butterfly_wings: {
    palette: { blue: 0x5ec8f2, deep: 0x1f5fa8, spot: 0xfff3c4, edge: 0x16213e, body: 0x2a2333 },
    parts: [
      part('wing_left', [1, 3, 2.5], BUTTERFLY, { rot: [0, 0.35, -0.1] }),
      part('wing_right', [-1, 3, 2.5], mirrored(BUTTERFLY), { rot: [0, -0.35, 0.1] }),
      part(
        'body',
        [0, 3, 2.4],
        [box([-0.5, -4, 0], [1, 8, 0.8], 'body'), ...mirrored([box([0.2, -6, 0.3], [0.3, 2, 0.3], 'body')])],
      ),
    ],
    anims: flapping('wing_left', 'wing_right', 0.25, 0.45),
  },
  devil_tail: {
    palette: { red: 0xc62828, tip: 0x7f1010 },
    parts: [
      part(
        'tail',
        [0, 11, 2],
        [
          box([-0.5, -0.5, 0], [1, 1, 5], 'red'),
          box([-0.5, 0.5, 5], [1, 2, 1], 'red'),
          box([-0.5, 2.5, 5.5], [1, 1, 2], 'red'),
          box([-1.5, 3, 7], [3, 2, 1], 'tip'),
          box([-0.5, 2.5, 8], [1, 3, 1], 'tip'),
        ],
        { rot: [-0.3, 0, 0] },
      ),
    ],
    anims: [{ part: 'tail', prop: 'yaw', fn: 'sin', speed: 0.1, amp: 0.35, phase: 0 }],
  },
  zorv_slime: {
    palette: { slime: 0x8be04e, core: 0x5aa52a, eye: 0x1a1a1a },
    parts: [
      part(
        'slime',
        [6, 0, 0],
        [
          box([-2, -4, -2], [4, 4, 4], 'slime'),
          box([-1, -3, -1], [2, 2, 2], 'core'),
          box([-1.5, -3, -2.1], [1, 1, 0.1], 'eye'),
          box([0.5, -3, -2.1], [1, 1, 0.1], 'eye'),
        ],
      ),
    ],
    anims: [
      { part: 'slime', prop: 'sy', fn: 'sin', speed: 0.2, amp: 0.12, phase: 0 },
      { part: 'slime', prop: 'y', fn: 'sin', speed: 0.2, amp: 0.5, phase: 0 },
    ],
  },
  zorv_orbs: {
    palette: { 'orb*': 0x9d5cff, 'core*': 0xe3c8ff },
    parts: [
      part(
        'orbit',
        [0, 6, 0],
        [0, 1, 2]
          .map((n) =>
            box(
              [Math.cos((n * 2 * Math.PI) / 3) * 9 - 1, -1 + n, Math.sin((n * 2 * Math.PI) / 3) * 9 - 1],
              [2, 2, 2],
              'orb*',
            ),
          )
          .concat([box([-0.5, 12, -0.5], [1, 1, 1], 'core*')]),
      ),
    ],
    anims: [{ part: 'orbit', prop: 'yaw', fn: 'spin', speed: 0.06, amp: 0, phase: 0 }],
    fx: [{ type: 'portal', at: 'aura', rate: 3, size: 0.35, vel: [0, 0.01, 0], spread: 0.05 }],
  },
  beanie: {
    palette: { wool: 0xf0f0f0, rib: 0xd0d0d0, bobble: 0xf5efe6 },
    parts: [
      hat('beanie', [
        box([-4.3, -1.5, -4.3], [8.6, 1.5, 8.6], 'rib'),
        box([-4.2, -4, -4.2], [8.4, 2.5, 8.4], 'wool'),
        box([-3, -5, -3], [6, 1, 6], 'wool'),
      ]),
      part('bobble', [0, -13, 0], [box([-1, -1.5, -1], [2, 1.5, 2], 'bobble')]),
    ],
    // The knit takes the chosen colour; the bobble stays white.
    tint: ['beanie'],
    plain: ['bobble'],
  },
  flower_crown: {
    palette: { leaf: 0x4caf50, pink: 0xf29fc5, yellow: 0xffe082, white: 0xffffff },
    parts: [
      hat('wreath', [
        ...ring(4.5, -1, 1, 'leaf'),
        box([-3, -2, -4.8], [1.5, 1.5, 1], 'pink'),
        box([0, -2, -4.8], [1.5, 1.5, 1], 'yellow'),
        box([2.5, -2, -4.2], [1.5, 1.5, 1], 'white'),
        box([-4.8, -2, 0], [1, 1.5, 1.5], 'pink'),
        box([3.8, -2, -1], [1, 1.5, 1.5], 'yellow'),
        box([-1, -2, 3.8], [1.5, 1.5, 1], 'white'),
      ]),
    ],
  },
  pirate_hat: {
    palette: { felt: 0x2a2420, trim: 0xd8b35a, skull: 0xf5efe6 },
    parts: [
      hat('hat', [
        box([-6, -2, -3], [12, 2, 6], 'felt'),
        box([-4, -4, -3.5], [8, 2, 7], 'felt'),
        box([-6.5, -3, -1], [1, 2, 2], 'felt'),
        box([5.5, -3, -1], [1, 2, 2], 'felt'),
        box([-6, -2.2, -3.1], [12, 0.4, 0.1], 'trim'),
        box([-1, -3.5, -3.7], [2, 2, 0.2], 'skull'),
      ]),
    ],
  },
  viking_helmet: {
    palette: { iron: 0x9aa4ad, band: 0x6b7580, horn: 0xf0e6cc },
    parts: [
      hat('helmet', [
        box([-4.4, -3, -4.4], [8.8, 3, 8.8], 'iron'),
        box([-3.5, -4.5, -3.5], [7, 1.5, 7], 'iron'),
        box([-4.5, -0.8, -4.5], [9, 0.8, 9], 'band'),
        box([-0.5, -1, -4.9], [1, 4, 0.5], 'band'),
        ...both([
          box([4.4, -3, -0.5], [2, 1.5, 1], 'horn'),
          box([6, -5, -0.5], [1, 2.5, 1], 'horn'),
          box([6.2, -6, -0.4], [0.6, 1, 0.8], 'horn'),
        ]),
      ]),
    ],
  },
  santa_hat: {
    palette: { red: 0xd32f2f, shade: 0xa82323, fur: 0xfafafa },
    parts: [
      hat('hat', [
        box([-4.5, -1.5, -4.5], [9, 1.5, 9], 'fur'),
        box([-4, -4, -4], [8, 2.5, 8], 'red'),
        box([-3, -6, -3], [6, 2, 6], 'red'),
        // The tip flops over to one side and hangs with its pompom beside the head.
        box([-2, -7.5, -2], [4, 1.5, 4], 'red'),
        box([1, -8, -1.5], [3, 1.5, 3], 'shade'),
        box([3.5, -7.5, -1], [2, 2, 2], 'red'),
        box([4.5, -5.5, -1], [1.5, 2, 1.5], 'red'),
        box([4, -4, -1.5], [3, 3, 3], 'fur'),
      ]),
    ],
    anims: [],
  },
  party_hat: {
    palette: { blue: 0x42a5f5, yellow: 0xffd54f, pink: 0xf06292 },
    parts: [
      hat('hat', [
        box([-3, -2, -3], [6, 2, 6], 'blue'),
        box([-2.5, -4, -2.5], [5, 2, 5], 'yellow'),
        box([-1.8, -6, -1.8], [3.6, 2, 3.6], 'blue'),
        box([-1.1, -8, -1.1], [2.2, 2, 2.2], 'yellow'),
        box([-1, -9.5, -1], [2, 1.5, 2], 'pink'),
      ]),
    ],
  },
  chef_hat: {
    palette: { cloth: 0xfafafa, fold: 0xdddddd },
    parts: [
      hat('hat', [
        box([-4.2, -3, -4.2], [8.4, 3, 8.4], 'fold'),
        box([-4.5, -7, -4.5], [9, 4, 9], 'cloth'),
        box([-5, -9, -5], [10, 2, 10], 'cloth'),
        box([-3, -10, -3], [6, 1, 6], 'cloth'),
      ]),
    ],
  },
  antlers: {
    palette: { bone: 0x8d6e4a, tip: 0xd7c4a3 },
    parts: [
      hat(
        'antlers',
        both([
          box([2.5, -2, -0.5], [1, 2, 1], 'bone'),
          box([3, -5, -0.5], [1, 3, 1], 'bone'),
          box([4, -4, -0.5], [2, 1, 1], 'bone'),
          box([5.5, -6, -0.5], [1, 2, 1], 'tip'),
          box([3, -7, -0.5], [1, 2, 1], 'tip'),
          box([1.5, -6, -0.5], [1.5, 1, 1], 'bone'),
        ]),
      ),
    ],
  },
  propeller_cap: {
    palette: { red: 0xe53935, blue: 0x1e88e5, yellow: 0xffc107, stem: 0x424242 },
    parts: [
      hat(
        'cap',
        [
          box([-4.3, -2, -4.3], [4.3, 2, 8.6], 'red'),
          box([0, -2, -4.3], [4.3, 2, 8.6], 'blue'),
          box([-4, -1, -7], [8, 0.6, 3], 'yellow'),
          box([-0.3, -3.5, -0.3], [0.6, 1.5, 0.6], 'stem'),
        ],
        {
          children: [
            part(
              'propeller',
              [0, -3.5, 0],
              [box([-4, -0.3, -0.5], [8, 0.3, 1], 'yellow'), box([-0.5, -0.3, -4], [1, 0.3, 8], 'yellow')],
            ),
          ],
        },
      ),
    ],
    anims: [{ part: 'propeller', prop: 'yaw', fn: 'spin', speed: 0.5, amp: 0, phase: 0 }],
  },
  ninja_headband: {
    palette: { cloth: 0x263238, plate: 0x90a4ae },
    parts: [
      hat('band', [...ring(4.3, 2, 1.5, 'cloth'), box([-1.5, 1.8, -4.5], [3, 1.8, 0.3], 'plate')], {
        children: [
          part('tails', [0, 2.5, 4.3], [box([-1, 0, 0], [1, 1, 4], 'cloth'), box([0.2, 0, 0], [1, 1, 3], 'cloth')]),
        ],
      }),
    ],
    anims: [{ part: 'tails', prop: 'yaw', fn: 'sin', speed: 0.15, amp: 0.3, phase: 0 }],
  },
  monocle: {
    palette: { gold: 0xd4af37, glass: 0xbfe3ff, glint: 0xffffff },
    parts: [
      part(
        'monocle',
        [1, -6.5, -4],
        [
          // A round gold rim standing in front of the left eye, its lens lit at one corner.
          ...drawn(['.GGG.', 'G...G', 'G...G', 'G...G', '.GGG.'], { G: 'gold' }, [0, 0, -0.6], 0.5),
          box([1, 1, -0.3], [3, 3, 0.2], 'glass'),
          box([1.2, 1.2, -0.35], [0.8, 0.8, 0], 'glint'),
          // The fine chain falls from the rim to the collar.
          ...[
            [4, 5],
            [4.5, 6],
            [4.5, 7],
            [4, 8],
            [3.5, 9],
          ].map(([x, y]) => box([x, y, -0.5], [0.5, 0.8, 0.5], 'gold')),
        ],
      ),
    ],
  },
  cyber_visor: {
    palette: { frame: 0x263238, 'glow*': 0x00e5ff },
    parts: [
      part(
        'visor',
        [0, -4, -4],
        [
          box([-4.5, -1.5, -0.8], [9, 3, 0.8], 'frame'),
          box([-3.8, -0.8, -0.9], [7.6, 1.4, 0.1], 'glow*'),
          box([-4.6, -1, 0], [0.4, 2, 4], 'frame'),
          box([4.2, -1, 0], [0.4, 2, 4], 'frame'),
        ],
      ),
    ],
  },
  gold_chain: {
    palette: { gold: 0xf5c542, dark: 0xb8841c, gem: 0xd8283a },
    parts: [
      part(
        'chain',
        [0, 0, -2],
        [
          box([-3, 0, -0.4], [1, 3, 0.4], 'gold'),
          box([2, 0, -0.4], [1, 3, 0.4], 'gold'),
          box([-2, 3, -0.4], [1, 1.5, 0.4], 'dark'),
          box([1, 3, -0.4], [1, 1.5, 0.4], 'dark'),
          box([-1.5, 4.5, -0.6], [3, 3, 0.6], 'gold'),
          box([-0.5, 5.5, -0.7], [1, 1, 0.1], 'gem'),
        ],
      ),
    ],
  },
  bowtie: {
    palette: { red: 0xb71c1c, knot: 0x7f0000 },
    parts: [
      part(
        'bow',
        [0, 1, -2],
        [
          box([-3, -1, -0.8], [2.5, 2.5, 0.8], 'red'),
          box([0.5, -1, -0.8], [2.5, 2.5, 0.8], 'red'),
          box([-0.5, -0.5, -1], [1, 1.5, 1], 'knot'),
        ],
      ),
    ],
  },
  quiver: {
    palette: { leather: 0x8a5a33, strap: 0x5a3a1e, feather: 0xf5efe6, tip: 0xd8283a },
    parts: [
      part(
        'quiver',
        [2, 2, 2.5],
        [
          box([-1.5, 0, 0], [3, 9, 2.5], 'leather'),
          box([-1.5, 2, 0], [3, 0.6, 2.6], 'strap'),
          ...[-1, 0, 1].map((x) => box([x - 0.3, -3, 0.8], [0.6, 3, 0.6], 'feather')),
          box([-1.3, -3.5, 0.8], [0.6, 0.6, 0.6], 'tip'),
        ],
        { rot: [0, 0, 0.4] },
      ),
    ],
  },
  jetpack: {
    palette: { metal: 0x90a4ae, dark: 0x546e7a, 'flame*': 0xffa53a },
    parts: [
      part(
        'jetpack',
        [0, 1, 2],
        [
          box([-3.5, 0, 0], [3, 8, 3], 'metal'),
          box([0.5, 0, 0], [3, 8, 3], 'metal'),
          box([-3, 8, 0.5], [2, 1, 2], 'dark'),
          box([1, 8, 0.5], [2, 1, 2], 'dark'),
          box([-0.5, 1, 0.5], [1, 5, 2], 'dark'),
          box([-2.7, 9, 0.8], [1.4, 1.5, 1.4], 'flame*'),
          box([1.3, 9, 0.8], [1.4, 1.5, 1.4], 'flame*'),
        ],
      ),
    ],
    fx: [{ type: 'small_flame', at: 'back', rate: 6, size: 0.4, vel: [0, -0.05, 0.02], spread: 0.08 }],
  },
  guitar_back: {
    palette: { wood: 0xc1692f, dark: 0x5a2e12, hole: 0x1a1a1a, string: 0xe0e0e0 },
    parts: [
      part(
        'guitar',
        [0, 5, 2.5],
        [
          box([-3, 0, 0], [6, 7, 1.5], 'wood'),
          box([-2.5, -2, 0], [5, 2, 1.5], 'wood'),
          box([-1, 2.5, 1.5], [2, 2, 0.1], 'hole'),
          box([-0.5, -9, 0.3], [1, 7, 1], 'dark'),
          box([-1, -11, 0.3], [2, 2, 1], 'dark'),
          box([-0.2, -9, 1.4], [0.4, 14, 0.1], 'string'),
        ],
        { rot: [0, 0, -0.5] },
      ),
    ],
  },
  fairy_wings: {
    palette: { 'shimmer*': 0xb9f6ca, edge: 0x69f0ae, 'vein*': 0xe8fff0 },
    parts: [
      part('wing_left', [1, 2, 2.5], FAIRY, { rot: [0, 0.3, -0.15] }),
      part('wing_right', [-1, 2, 2.5], mirrored(FAIRY), { rot: [0, -0.3, 0.15] }),
    ],
    anims: flapping('wing_left', 'wing_right', 0.35, 0.3),
    fx: [{ type: 'spore_blossom', at: 'wings', rate: 2, size: 0.3, vel: [0, -0.01, 0], spread: 0.1 }],
  },
  bat_wings: {
    palette: { skin: 0x37303f, bone: 0x1e1a24 },
    parts: [
      part('wing_left', [1, 1, 2.5], BAT, { rot: [0, 0.35, 0] }),
      part('wing_right', [-1, 1, 2.5], mirrored(BAT), { rot: [0, -0.35, 0] }),
    ],
    anims: flapping('wing_left', 'wing_right', 0.12, 0.4),
  },
  cat_tail: {
    palette: { fur: 0x5d4037, tip: 0x3e2723 },
    parts: [
      part(
        'tail',
        [0, 11, 2],
        [
          box([-0.7, -0.7, 0], [1.4, 1.4, 4], 'fur'),
          box([-0.7, -4.7, 3], [1.4, 4, 1.4], 'fur'),
          box([-0.7, -6.7, 2], [1.4, 2, 1.4], 'tip'),
        ],
        { rot: [-0.2, 0, 0] },
      ),
    ],
    anims: [{ part: 'tail', prop: 'roll', fn: 'wave', speed: 0.08, amp: 0.5, phase: 0 }],
  },
  pet_bee: {
    palette: { yellow: 0xffd54f, black: 0x212121, wing: 0xe3f2fd },
    parts: [
      part(
        'bee',
        [7, -3, 0],
        [
          box([-1.5, -1.5, -2], [3, 3, 4], 'yellow'),
          box([-1.55, -1.5, -0.5], [3.1, 3, 1], 'black'),
          box([-1.55, -1.5, 1.3], [3.1, 3, 0.7], 'black'),
          box([-1, -2.5, -1], [0.6, 1, 2], 'wing'),
          box([0.4, -2.5, -1], [0.6, 1, 2], 'wing'),
          box([-0.2, 0, 2], [0.4, 0.4, 1], 'black'),
        ],
      ),
    ],
    anims: [hover('bee', 0.25, 0.6), { part: 'bee', prop: 'yaw', fn: 'sin', speed: 0.05, amp: 0.4, phase: 0 }],
  },
  rune_ring: {
    palette: { 'rune*': 0xb79cff, stone: 0x4a2fbf, 'inner*': 0x7c4dff },
    parts: [
      part(
        'ring',
        [0, 21, 0],
        [
          ...ring(9, 0, 0.6, 'stone'),
          ...ring(7, 0.1, 0.3, 'inner*'),
          // Glyphs standing on the ring, lit from within.
          ...Array.from({ length: 12 }, (_, n) => {
            const a = (n / 12) * Math.PI * 2;
            const [x, z] = [Math.cos(a) * 8, Math.sin(a) * 8];
            return n % 2
              ? box([x - 0.5, -1.5, z - 0.5], [1, 1.5, 1], 'rune*')
              : box([x - 0.75, -0.8, z - 0.25], [1.5, 0.8, 0.5], 'rune*');
          }),
        ],
      ),
    ],
    anims: [{ part: 'ring', prop: 'yaw', fn: 'spin', speed: 0.03, amp: 0, phase: 0 }],
    fx: [{ type: 'enchant', at: 'feet', rate: 3, size: 0.35, vel: [0, 0.03, 0], spread: 0.5 }],
  },
};
