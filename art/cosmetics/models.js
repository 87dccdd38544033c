// What each cosmetic looks like, written with the voxel kit. Places are in model pixels: x to the player's left,
// y down, z towards the back. Head pieces start at the neck (the head is x -4..4, y -8..0, z -4..4); body pieces too
// (the body is x -4..4, y 0..12, z -2..2, the back at z 2); hands and feet hang on their limb (y down from the joint).
import { MORE_MODELS } from './models_more.js';
import { SET_MODELS } from './models_sets.js';
import { both, box, mirrored, part } from './voxels.js';

const GOLD = { gold: 0xf2c038, dark: 0xb8841c, ruby: 0xd8283a, sapphire: 0x2f6fe0, 'shine*': 0xfff2a8 };
const ANGEL = { white: 0xf8f6ee, shade: 0xd9d4c4, gold: 0xf2c94c, 'light*': 0xfff4b0 };

/** Spikes around a ring, as on a crown: `count` per side of a square of half-width `r`. */
const spikes = (r, y, height, colour) =>
  [-r, r - 1]
    .flatMap((x) => [
      box([x, y - height, -r], [1, height, 1], colour),
      box([x, y - height, r - 1], [1, height, 1], colour),
    ])
    .concat([
      box([-0.5, y - height - 1, -r], [1, height + 1, 1], colour),
      box([-0.5, y - height - 1, r - 1], [1, height + 1, 1], colour),
    ]);

/** A ring that reads as round: a square with its corners cut, one pixel thick. */
const roundRing = (r, height, colour) => {
  const side = Math.round(r);
  const inner = side - 1;
  return [
    box([-inner, 0, -side], [2 * inner, height, 1], colour),
    box([-inner, 0, side - 1], [2 * inner, height, 1], colour),
    box([-side, 0, -inner], [1, height, 2 * inner], colour),
    box([side - 1, 0, -inner], [1, height, 2 * inner], colour),
    ...[
      [-inner, -inner],
      [inner - 1, -inner],
      [-inner, inner - 1],
      [inner - 1, inner - 1],
    ].map(([x, z]) => box([x, 0, z], [1, height, 1], colour)),
  ];
};

/** A feathered wing reaching out to `span` pixels, rows getting shorter towards the bottom. */
const wing = (span, colour, edge) => [
  box([1, 0, 0], [span, 2, 1], colour),
  box([1, 2, 0], [span - 1, 2, 1], colour),
  box([2, 4, 0], [span - 3, 2, 1], colour),
  box([3, 6, 0], [span - 5, 2, 1], edge),
  box([4, 8, 0], [span - 8, 2, 1], edge),
  box([span, -1, 0], [1, 2, 1], edge),
];

const HORN = [
  box([2, -1, -2], [2, 1, 2], 'horn'),
  box([2.5, -2, -2], [1.5, 1, 1.5], 'horn'),
  box([3, -3, -1.5], [1, 1, 1], 'tip'),
];

const CAT_EAR = [
  box([-1.5, -3, 0], [3, 3, 1], 'fur'),
  box([-1, -2, -0.1], [2, 2, 0.1], 'inner'),
  box([-0.5, -4, 0], [1, 1, 1], 'fur'),
];

const DRAGON_WING = [
  box([1, 0, 0], [13, 1, 1], 'bone'),
  box([2, 1, 0.2], [11, 5, 0.6], 'skin'),
  box([4, 6, 0.2], [7, 3, 0.6], 'skin'),
  box([14, -1, 0], [1, 2, 1], 'claw'),
];

/** A hanging scarf end: knitted bands down to a fringe. */
const SCARF_END = (length) => [
  box([0, 0, -0.7], [2.4, length, 0.7], 'wool'),
  ...Array.from({ length: Math.floor((length - 1) / 2) }, (_, n) =>
    box([-0.05, 1 + 2 * n, -0.75], [2.5, 0.7, 0.8], 'stripe'),
  ),
  ...[0, 0.8, 1.6].map((x) => box([x + 0.1, length, -0.5], [0.5, 1.2, 0.4], 'stripe')),
];

export const MODELS = {
  crown: {
    palette: GOLD,
    parts: [
      part(
        'crown',
        [0, -8, 0],
        [
          box([-4.5, -2, -4.5], [9, 2, 9], 'gold'),
          box([-4.5, 0, -4.5], [9, 0.5, 9], 'dark'),
          ...spikes(4.5, -2, 2, 'gold'),
          box([-1, -1.5, -4.7], [2, 1, 0.3], 'ruby'),
          box([-4.7, -1.5, -1], [0.3, 1, 2], 'sapphire'),
          box([4.4, -1.5, -1], [0.3, 1, 2], 'sapphire'),
          box([-0.5, -5.5, -4.7], [1, 1, 0.3], 'shine*'),
        ],
      ),
    ],
    fx: [{ type: 'wax_on', at: 'head_top', rate: 1.5, size: 0.4, vel: [0, 0.02, 0], spread: 0.2 }],
  },
  top_hat: {
    palette: { felt: 0x25252c, band: 0xa3243a, brim: 0x1a1a1f },
    parts: [
      part(
        'hat',
        [0, -8, 0],
        [
          box([-6, -1, -6], [12, 1, 12], 'brim'),
          box([-4, -2, -4], [8, 1, 8], 'band'),
          box([-4, -9, -4], [8, 7, 8], 'felt'),
        ],
      ),
    ],
  },
  halo: {
    palette: { 'ring*': 0xfff3a0, rim: 0xe8c85a },
    parts: [
      part(
        'halo',
        [0, -11, 0],
        [
          ...roundRing(4, 1, 'ring*'),
          ...roundRing(3.4, 0.3, 'rim').map((piece) => ({ ...piece, at: [piece.at[0], 1, piece.at[2]] })),
        ],
      ),
    ],
    anims: [
      { part: 'halo', prop: 'y', fn: 'sin', speed: 0.08, amp: 0.6, phase: 0 },
      { part: 'halo', prop: 'yaw', fn: 'spin', speed: 0.02, amp: 0, phase: 0 },
    ],
    fx: [{ type: 'end_rod', at: 'halo', rate: 2, size: 0.35, vel: [0, 0.01, 0], spread: 0.05 }],
  },
  devil_horns: {
    palette: { horn: 0xc62828, tip: 0x5d0f0f },
    parts: [part('horns', [0, -8, 0], both(HORN, { mirrorFirst: true }))],
  },
  cat_ears: {
    palette: { fur: 0xf0a35e, inner: 0xf7c6c8 },
    parts: [part('ear_left', [-2.5, -8, -1], CAT_EAR), part('ear_right', [2.5, -8, -1], CAT_EAR)],
    anims: [{ part: 'ear_left', prop: 'roll', fn: 'twitch', speed: 90, amp: 1, phase: 0 }],
  },
  sunglasses: {
    palette: { frame: 0x1b1b1f, lens: 0x2d3b55, shine: 0x8aa0c8 },
    parts: [
      part(
        'glasses',
        [0, -4, -4],
        [
          box([-4, -0.5, -0.6], [8, 0.6, 0.6], 'frame'),
          box([-3.5, 0, -0.5], [3, 2, 0.5], 'lens'),
          box([0.5, 0, -0.5], [3, 2, 0.5], 'lens'),
          box([-3, 0.3, -0.55], [0.8, 0.6, 0.05], 'shine'),
          box([-4.3, -0.5, 0], [0.3, 0.6, 5], 'frame'),
          box([4, -0.5, 0], [0.3, 0.6, 5], 'frame'),
        ],
      ),
    ],
  },
  scarf: {
    palette: { wool: 0xd94f3d, shade: 0xa8362a, stripe: 0xf2e6d0 },
    parts: [
      part(
        'wrap',
        [0, 0, 0],
        [
          // A thick knitted roll round the neck, striped all round, with the knot in front.
          box([-5, -0.8, -3], [10, 3, 6], 'wool'),
          box([-5.1, 0.3, -3.1], [10.2, 0.8, 6.2], 'stripe'),
          box([-4.8, 2.2, -2.8], [9.6, 0.4, 5.6], 'shade'),
          box([0.5, 1.2, -3.8], [2.8, 2.4, 1], 'shade'),
        ],
      ),
      part('end', [1, 3.4, -3.3], SCARF_END(7), { rot: [0.12, 0, 0.08] }),
      part('end_short', [2.6, 3.4, -3.1], SCARF_END(5), { rot: [0.1, 0, -0.12] }),
    ],
    anims: [
      { part: 'end', prop: 'pitch', fn: 'sin', speed: 0.1, amp: 0.08, phase: 0 },
      { part: 'end_short', prop: 'pitch', fn: 'sin', speed: 0.1, amp: 0.06, phase: 1.2 },
    ],
  },
  backpack: {
    palette: { leather: 0x8a5a33, flap: 0x6e4427, buckle: 0xd8b35a },
    parts: [
      part(
        'pack',
        [0, 1, 2],
        [
          box([-3.5, 0, 0], [7, 9, 3], 'leather'),
          box([-3.5, -0.5, 0], [7, 3, 3.5], 'flap'),
          box([-0.5, 2, 3.4], [1, 1, 0.2], 'buckle'),
          box([-3, 5, 3], [6, 3, 1], 'flap'),
        ],
      ),
    ],
  },
  angel_wings: {
    palette: { feather: 0xf7f7f2, tip: 0xd8d8cc },
    parts: [
      part('wing_left', [1, 2, 2.5], wing(11, 'feather', 'tip'), { rot: [0, 0.35, 0] }),
      part('wing_right', [-1, 2, 2.5], mirrored(wing(11, 'feather', 'tip')), { rot: [0, -0.35, 0] }),
    ],
    anims: [
      { part: 'wing_left', prop: 'yaw', fn: 'sin', speed: 0.09, amp: 0.25, phase: 0 },
      { part: 'wing_right', prop: 'yaw', fn: 'sin', speed: 0.09, amp: -0.25, phase: 0 },
    ],
  },
  dragon_wings: {
    palette: { skin: 0x6b1d1d, bone: 0x3a0d0d, claw: 0xd9c9a8 },
    parts: [
      part('wing_left', [1, 1, 2.5], DRAGON_WING, { rot: [0, 0.4, 0] }),
      part('wing_right', [-1, 1, 2.5], mirrored(DRAGON_WING), { rot: [0, -0.4, 0] }),
    ],
    anims: [
      { part: 'wing_left', prop: 'yaw', fn: 'wave', speed: 0.07, amp: 0.5, phase: 0 },
      { part: 'wing_right', prop: 'yaw', fn: 'wave', speed: 0.07, amp: -0.5, phase: 0 },
    ],
    fx: [{ type: 'small_flame', at: 'wing_tips', rate: 1, size: 0.4, vel: [0, 0.02, 0], spread: 0.05 }],
  },
  fox_tail: {
    palette: { fur: 0xe0702a, tip: 0xf5efe6 },
    parts: [
      part(
        'tail',
        [0, 11, 2],
        [
          box([-1.5, -1.5, 0], [3, 3, 4], 'fur'),
          box([-2, -1, 4], [4, 3, 4], 'fur'),
          box([-1.5, -0.5, 8], [3, 2.5, 2], 'tip'),
        ],
        { rot: [-0.5, 0, 0] },
      ),
    ],
    anims: [{ part: 'tail', prop: 'yaw', fn: 'sin', speed: 0.12, amp: 0.3, phase: 0 }],
  },
  shoulder_dragon: {
    palette: { scale: 0x3fa34d, belly: 0xb7e07a, eye: 0x1a1a1a, wing: 0x2b7a36 },
    parts: [
      part(
        'dragon',
        [6, 0, 0],
        [
          box([-1.5, -3, -2], [3, 3, 4], 'scale'),
          box([-1.2, -1.2, -2.1], [2.4, 1.2, 0.1], 'belly'),
          box([-1, -5, -3], [2, 2, 3], 'scale'),
          box([-0.6, -4.2, -3.1], [0.4, 0.4, 0.1], 'eye'),
          box([0.2, -4.2, -3.1], [0.4, 0.4, 0.1], 'eye'),
          box([-0.5, -2, 2], [1, 1, 3], 'scale'),
          box([1.5, -3, -1], [2, 0.5, 2], 'wing'),
          box([-3.5, -3, -1], [2, 0.5, 2], 'wing'),
        ],
      ),
    ],
    anims: [{ part: 'dragon', prop: 'y', fn: 'sin', speed: 0.1, amp: 0.3, phase: 0 }],
  },
  floating_crystal: {
    palette: { 'crystal*': 0x6fe3ff, deep: 0x2aa6d6 },
    parts: [
      part(
        'crystal',
        [9, 2, 0],
        [
          box([-1, -2, -1], [2, 4, 2], 'crystal*'),
          box([-0.5, -3, -0.5], [1, 1, 1], 'deep'),
          box([-0.5, 2, -0.5], [1, 1, 1], 'deep'),
        ],
      ),
    ],
    anims: [
      { part: 'crystal', prop: 'yaw', fn: 'spin', speed: 0.05, amp: 0, phase: 0 },
      { part: 'crystal', prop: 'y', fn: 'sin', speed: 0.07, amp: 1, phase: 0 },
    ],
    fx: [{ type: 'electric_spark', at: 'shoulder', rate: 2, size: 0.3, vel: [0, 0, 0], spread: 0.15 }],
  },
  sword_back: {
    palette: { blade: 0x7fd3f0, edge: 0xc8f2ff, hilt: 0x5a3a1e, guard: 0xd8b35a },
    parts: [
      part(
        'sword',
        [0, 6, 2.5],
        [
          box([-0.5, -8, 0], [1, 12, 0.6], 'blade'),
          box([-0.2, -9, 0], [0.4, 1, 0.6], 'edge'),
          box([-2, 4, 0], [4, 1, 0.8], 'guard'),
          box([-0.5, 5, 0], [1, 3, 0.8], 'hilt'),
        ],
        { rot: [0, 0, 0.7] },
      ),
    ],
  },
  seraph_wings: {
    palette: ANGEL,
    parts: [0, 1, 2].flatMap((pair) => {
      const feathers = wing(12 - pair * 2, 'white', pair === 2 ? 'gold' : 'shade');
      return [
        part(`wing_left_${pair}`, [1, 1 + pair * 3, 2.5], feathers, { rot: [0, 0.3, -0.35 + pair * 0.35] }),
        part(`wing_right_${pair}`, [-1, 1 + pair * 3, 2.5], mirrored(feathers), { rot: [0, -0.3, 0.35 - pair * 0.35] }),
      ];
    }),
    anims: [0, 1, 2].flatMap((pair) => [
      { part: `wing_left_${pair}`, prop: 'yaw', fn: 'sin', speed: 0.08, amp: 0.2, phase: pair },
      { part: `wing_right_${pair}`, prop: 'yaw', fn: 'sin', speed: 0.08, amp: -0.2, phase: pair },
    ]),
    fx: [{ type: 'end_rod', at: 'wings', rate: 2, size: 0.35, vel: [0, -0.01, 0], spread: 0.1 }],
  },
  angel_halo: {
    palette: ANGEL,
    parts: [
      part(
        'halo',
        [0, -11, 0],
        [
          box([-3, 0, -4], [6, 1, 1], 'light*'),
          box([-3, 0, 3], [6, 1, 1], 'light*'),
          box([-4, 0, -3], [1, 1, 6], 'light*'),
          box([3, 0, -3], [1, 1, 6], 'light*'),
          box([-0.5, -1, -4.2], [1, 1, 0.4], 'gold'),
        ],
      ),
    ],
    anims: [{ part: 'halo', prop: 'y', fn: 'sin', speed: 0.08, amp: 0.5, phase: 0 }],
  },
  angel_shield: {
    palette: ANGEL,
    parts: [
      part(
        'shield',
        [0, 3, -3],
        [
          box([-3, 0, -1], [6, 8, 1], 'white'),
          box([-3.5, -0.5, -0.5], [7, 9, 0.5], 'gold'),
          box([-1, 2, -1.2], [2, 2, 0.2], 'light*'),
          box([-2, 2.5, -1.1], [4, 1, 0.1], 'gold'),
          box([-0.5, 1, -1.1], [1, 4, 0.1], 'gold'),
        ],
        { anchor: 'left_arm' },
      ),
    ],
  },
  angel_pet: {
    palette: { ...ANGEL, skin: 0xf6d7b8 },
    parts: [
      part(
        'cherub',
        [6, 0, 0],
        [
          box([-1, -4, -1], [2, 2, 2], 'skin'),
          box([-1, -2, -1], [2, 2, 1.5], 'white'),
          box([-1, -5.2, -1], [2, 0.4, 2], 'light*'),
          box([1, -3, 0], [2, 1, 0.4], 'shade'),
          box([-3, -3, 0], [2, 1, 0.4], 'shade'),
        ],
      ),
    ],
    anims: [{ part: 'cherub', prop: 'y', fn: 'sin', speed: 0.12, amp: 0.5, phase: 0 }],
  },
  angel_back: {
    palette: ANGEL,
    parts: [
      part(
        'harp',
        [0, 1, 2.5],
        [
          box([-3, 0, 0], [1, 9, 1], 'gold'),
          box([-3, 0, 0], [6, 1, 1], 'gold'),
          box([2, 0, 0], [1, 6, 1], 'gold'),
          box([-3, 8, 0], [4, 1, 1], 'gold'),
          ...[-1.5, -0.5, 0.5, 1.5].map((x) => box([x, 1, 0.4], [0.2, 6, 0.2], 'white')),
        ],
        { rot: [0, 0, 0.3] },
      ),
    ],
  },
  angel_gloves: {
    palette: ANGEL,
    parts: [
      ['left', 1],
      ['right', -1],
    ].map(([side, x]) =>
      part(
        `glove_${side}`,
        [x, 0, 0],
        [box([-2.2, 7, -2.2], [4.4, 3.2, 4.4], 'white'), box([-2.3, 7, -2.3], [4.6, 0.8, 4.6], 'gold')],
        { anchor: `${side}_arm` },
      ),
    ),
  },
  angel_boots: {
    palette: ANGEL,
    parts: ['left_leg', 'right_leg'].map((leg) =>
      part(
        `boot_${leg}`,
        [0, 0, 0],
        [
          box([-2.2, 8, -2.2], [4.4, 4.2, 4.4], 'white'),
          box([-2.3, 8, -2.3], [4.6, 0.8, 4.6], 'gold'),
          box([2.2, 8.5, 0], [1.5, 1, 2], 'shade'),
          box([-3.7, 8.5, 0], [1.5, 1, 2], 'shade'),
        ],
        { anchor: leg },
      ),
    ),
  },
  ...MORE_MODELS,
  ...SET_MODELS,
};
