// The six themed collections: each set shares a palette and a motif (zorv rift shards, ice, infernal claws,
// circuits, sculk, leaves), worn as wings, a head piece, a shield, a pet, a back piece, gloves and boots.
import { both, box, drawn, mirrored, part } from './voxels.js';

const PALETTES = {
  zorv: { main: 0x7b3fe4, dark: 0x3b1a78, 'glow*': 0xe3c8ff, metal: 0x4a2a8a },
  ice: { main: 0xb3e5fc, dark: 0x4fc3f7, 'glow*': 0xe1f5fe, metal: 0x81d4fa },
  devil: { main: 0x8b1a1a, dark: 0x3e0b0b, 'glow*': 0xff8a30, metal: 0x5d0f0f },
  tech: { main: 0x455a64, dark: 0x263238, 'glow*': 0x00e5ff, metal: 0x90a4ae },
  warden: { main: 0x0f4c4f, dark: 0x0b2f33, 'glow*': 0x1de9b6, metal: 0x16262b },
  nature: { main: 0x66bb6a, dark: 0x6d4c41, 'glow*': 0xffee58, metal: 0x8bc34a },
};

const FX = {
  zorv: 'portal',
  ice: 'snowflake',
  devil: 'small_flame',
  tech: 'electric_spark',
  warden: 'sculk_soul',
  nature: 'cherry_leaves',
};

/**
 * A silhouette of 'X' cells as flat boxes: its outline in `edge`, the inside in `fill`, and the inner cells that
 * `lit(x, y)` picks in `accent`.
 */
function outlined(mask, at, { edge = 'dark', fill = 'main', accent = 'glow*', lit = () => false, depth = 1 } = {}) {
  const on = (x, y) => mask[y]?.[x] === 'X';
  const rows = mask.map((row, y) =>
    [...row]
      .map((cell, x) => {
        if (cell !== 'X') return '.';
        if (!on(x - 1, y) || !on(x + 1, y) || !on(x, y - 1) || !on(x, y + 1)) return 'e';
        return lit(x, y) ? 'a' : 'f';
      })
      .join(''),
  );
  return drawn(rows, { e: edge, f: fill, a: accent }, at, depth);
}

// Each set's left wing, outward along the rows and downwards row by row.
const WING_SHAPES = {
  zorv: {
    mask: [
      '..........XX',
      '.......XXXXX',
      '....XXXXXXXX',
      '..XXXXXXXXXX',
      '.XXXXXXXXXX.',
      'XXXXXXXXXX..',
      'XXXXXXXXX...',
      'XXXXXXX.X...',
      'XXXXX.X.....',
      'XXX.X.......',
      'X.X.........',
    ],
    // Light leaks through the tears of the rift.
    lit: (x, y) => (x + y) % 5 === 0,
  },
  ice: {
    mask: [
      '.....X..X...X',
      '....XX.XX..XX',
      '...XXXXXX.XXX',
      '..XXXXXXXXXXX',
      '.XXXXXXXXXXX.',
      'XXXXXXXXXXX..',
      'XXXXXXXXX....',
      'XXXXXXX......',
      'XXXXX........',
      'XXX..........',
    ],
    lit: (x, y) => x === y + 3 || x === y + 6,
  },
  devil: {
    mask: [
      '...........X',
      '..........XX',
      '.......XXXXX',
      '....XXXXXXXX',
      '..XXXXXXXXXX',
      '.XXXXXXXXXXX',
      'XXXXXXXXXXXX',
      'XXXXXXXXXXXX',
      'XXX.XXX.XXX.',
      'XX...X...X..',
      'X...........',
    ],
    // Ribs from the shoulder to the scallops, glowing like embers.
    lit: (x) => x === 4 || x === 8,
  },
  warden: {
    mask: [
      'XXXXXXXXXX..',
      'XXXXXXXXXXXX',
      'XXXXXXXXXXXX',
      'XXXXXXXXXXX.',
      'XXXXXXXXX.X.',
      'XXXXXXX.X.X.',
      'XXXXX.X.X...',
      'XXX.X.X.....',
      'X.X.........',
    ],
    // Sculk veins branching through the dark.
    lit: (x, y) => y === 2 || (x === 3 && y > 2),
  },
  nature: {
    mask: [
      '........XXX.',
      '......XXXXXX',
      '.....XXXXXXX',
      '..XXXXXXXXX.',
      '.XXXXXXXXX..',
      'XXXXXXXXXXXX',
      'XXXXXXXXXXXXX',
      'XXXXXXXXXXX.',
      'XXXXXX......',
      'XXXXXXXXX...',
      '.XXXXXXX....',
      '..XXX.......',
    ],
    // Leaves with their midribs.
    lit: (x, y) => (y === 2 && x > 6) || (y === 6 && x > 1) || (y === 9 && x > 1 && x < 8),
  },
};

function wings(theme) {
  let boxes;
  if (theme === 'tech') {
    // Metal slats with a lit strip under each.
    let y = 0;
    boxes = [12, 12, 10, 8].flatMap((span, row) => {
      const made = [
        box([1 + row * 0.5, y, 0], [span, 1, 0.5], 'main'),
        box([1 + row * 0.5, y + 1, 0], [span, 0.5, 0.5], 'glow*'),
      ];
      y += 2.1;
      return made;
    });
  } else {
    const { mask, lit } = WING_SHAPES[theme];
    boxes = outlined(mask, [1, -3, 0], { lit, depth: theme === 'ice' ? 0.6 : 0.5 });
  }
  return {
    parts: [
      part('wing_left', [1, 1, 2.5], boxes, { rot: [0, 0.35, 0] }),
      part('wing_right', [-1, 1, 2.5], mirrored(boxes), { rot: [0, -0.35, 0] }),
    ],
    anims: [
      { part: 'wing_left', prop: 'yaw', fn: theme === 'tech' ? 'wave' : 'sin', speed: 0.08, amp: 0.3, phase: 0 },
      { part: 'wing_right', prop: 'yaw', fn: theme === 'tech' ? 'wave' : 'sin', speed: 0.08, amp: -0.3, phase: 0 },
    ],
    fx: [{ type: FX[theme], at: 'wing_tips', rate: 1.5, size: 0.4, vel: [0, 0.01, 0], spread: 0.1 }],
  };
}

function headPiece(theme) {
  const crown = (spike) => [
    box([-4.5, -2, -4.5], [9, 2, 9], 'main'),
    ...[-4, -1.5, 1, 3.5].map((x) => box([x, -2 - spike, -4.5], [1, spike, 1], 'glow*')),
    ...[-4, 3.5].map((x) => box([x, -2 - spike, 3.5], [1, spike, 1], 'main')),
  ];
  const boxes = {
    zorv: crown(3),
    ice: [...crown(4), box([-0.5, -7, -4.5], [1, 5, 1], 'glow*')],
    devil: [
      box([-4.5, -1, -4.5], [9, 1, 9], 'metal'),
      ...both(
        [
          box([2, -3, -2], [2, 2, 2], 'main'),
          box([3, -6, -1.5], [2, 3, 1.5], 'main'),
          box([4, -8, -1], [1, 2, 1], 'glow*'),
        ],
        { mirrorFirst: true },
      ),
    ],
    tech: [
      box([-4.5, -1, -4.5], [9, 1, 9], 'main'),
      box([-4.5, 0, -4.6], [9, 3, 0.6], 'dark'),
      box([-4, 1, -4.7], [8, 1, 0.1], 'glow*'),
      box([-4.5, -2, -1], [9, 1, 2], 'metal'),
      box([4, -4, -0.5], [0.5, 3, 0.5], 'metal'),
    ],
    warden: [
      ...both([box([2.5, -4, -1], [2, 4, 2], 'main'), box([3.5, -7, -0.5], [1, 3, 1], 'glow*')], { mirrorFirst: true }),
      box([-4.5, -1, -4.5], [9, 1, 9], 'dark'),
    ],
    nature: [
      ...both(
        [
          box([2.5, -2, -0.5], [1, 2, 1], 'dark'),
          box([3, -5, -0.5], [1, 3, 1], 'dark'),
          box([4, -4, -0.5], [2, 1, 1], 'dark'),
          box([5, -6, -0.5], [1.5, 1.5, 1.5], 'main'),
        ],
        { mirrorFirst: true },
      ),
      box([-1, -1.5, -4.6], [2, 1.5, 1], 'glow*'),
    ],
  }[theme];
  return {
    parts: [part('head', [0, -8, 0], boxes)],
    fx: [{ type: FX[theme], at: 'head_top', rate: 1, size: 0.3, vel: [0, 0.02, 0], spread: 0.2 }],
  };
}

// Each set's shield outline, seen from the front.
const SHIELD_SHAPES = {
  zorv: ['.XXXXXX.', 'XXXXXXXX', 'XXXXXXXX', 'XXXXXXXX', 'XXXXXXXX', '.XXXXXX.', '.XXXXXX.', '..XXXX..', '...XX...'],
  ice: [
    '...XX...',
    '..XXXX..',
    '.XXXXXX.',
    'XXXXXXXX',
    'XXXXXXXX',
    'XXXXXXXX',
    'XXXXXXXX',
    '.XXXXXX.',
    '..XXXX..',
    '...XX...',
  ],
  devil: ['X..XX..X', 'XX.XX.XX', 'XXXXXXXX', 'XXXXXXXX', 'XXXXXXXX', 'XXXXXXXX', '.XXXXXX.', '..XXXX..', '...XX...'],
  tech: ['.XXXXXX.', 'XXXXXXXX', 'XXXXXXXX', 'XXXXXXXX', 'XXXXXXXX', 'XXXXXXXX', 'XXXXXXXX', '.XXXXXX.'],
  warden: ['..XXXX..', '.XXXXXX.', 'XXXXXXXX', 'XXXXXXXX', 'XXXXXXXX', 'XXXXXXXX', '.XXXXXX.', '..XXXX..'],
  nature: [
    '...XX...',
    '..XXXX..',
    '.XXXXXX.',
    '.XXXXXX.',
    'XXXXXXXX',
    'XXXXXXXX',
    '.XXXXXX.',
    '.XXXXXX.',
    '..XXXX..',
    '...XX...',
  ],
};

function shield(theme) {
  const mask = SHIELD_SHAPES[theme];
  const style = {
    // The energy field fills the frame.
    tech: { edge: 'metal', fill: 'glow*' },
    // A sensor eye in the middle of the dark round.
    warden: { edge: 'metal', lit: (x, y) => (x === 3 || x === 4) && (y === 3 || y === 4) },
    // Bark with its grain.
    nature: { edge: 'dark', fill: 'main', accent: 'metal', lit: (x) => x === 3 },
    ice: { edge: 'dark', lit: (x, y) => x === y || x === y - 2 },
    devil: { edge: 'metal', lit: (x, y) => (x === 3 || x === 4) && y === 4 },
    zorv: { edge: 'dark', lit: (x, y) => Math.abs(x - 3.5) + Math.abs(y - 3.5) < 1.6 },
  }[theme];
  const boxes = [
    ...outlined(mask, [-4, 0, -1], { ...style, depth: 1 }),
    box([-1, 2, 0], [2, mask.length - 3, 0.6], 'metal'),
  ];
  return { parts: [part('shield', [0, 3, -3], boxes, { anchor: 'left_arm' })] };
}

function pet(theme) {
  const eyes = (y, z) => [box([-1.2, y, z], [0.8, 0.8, 0.1], 'glow*'), box([0.4, y, z], [0.8, 0.8, 0.1], 'glow*')];
  const bodies = {
    zorv: [
      box([-1.5, -4, -1.5], [3, 3, 3], 'main'),
      box([-1, -1, -1], [2, 1, 2], 'dark'),
      ...eyes(-3.2, -1.6),
      box([-0.5, -5.5, -0.5], [1, 1.5, 1], 'glow*'),
    ],
    ice: [
      box([-1.5, -4, -1.5], [3, 4, 3], 'glow*'),
      box([-2, -5, -1], [4, 1, 2], 'main'),
      box([-1, -3.2, -1.6], [0.7, 0.7, 0.1], 'dark'),
      box([0.3, -3.2, -1.6], [0.7, 0.7, 0.1], 'dark'),
      box([-0.3, -2.4, -1.8], [0.6, 0.5, 0.3], 'metal'),
      box([1.5, -3, -0.5], [1.5, 2, 1], 'main'),
    ],
    devil: [
      box([-1.5, -3, -1], [3, 3, 2], 'main'),
      box([-1.2, -5, -1.2], [2.4, 2, 2.4], 'main'),
      ...eyes(-4.5, -1.3),
      box([-1.3, -6, -0.5], [0.6, 1, 0.6], 'dark'),
      box([0.7, -6, -0.5], [0.6, 1, 0.6], 'dark'),
      box([-0.3, -1, 1], [0.6, 0.6, 3], 'main'),
    ],
    tech: [
      box([-2, -3, -2], [4, 2, 4], 'metal'),
      box([-1, -3.5, -1], [2, 0.5, 2], 'glow*'),
      box([-3, -3.3, -0.3], [6, 0.3, 0.6], 'dark'),
      box([-0.5, -1, -0.5], [1, 1, 1], 'dark'),
    ],
    warden: [
      box([-1.5, -3.5, -1.5], [3, 3.5, 3], 'main'),
      box([-1, -2.5, -1.6], [2, 1, 0.1], 'glow*'),
      ...both([box([1.5, -5, -0.5], [1, 2, 1], 'glow*')], { mirrorFirst: true }),
    ],
    nature: [
      box([-1.2, -3, -1.2], [2.4, 3, 2.4], 'metal'),
      box([-0.2, -4.5, -0.2], [0.4, 1.5, 0.4], 'dark'),
      box([-2, -5, -0.5], [2, 0.5, 1.5], 'main'),
      box([0, -5.3, -0.5], [2, 0.5, 1.5], 'main'),
      ...eyes(-2.2, -1.3),
    ],
  };
  const name = 'pet';
  return {
    parts: [part(name, [6, 0, 0], bodies[theme])],
    anims: [{ part: name, prop: 'y', fn: 'sin', speed: theme === 'tech' ? 0.15 : 0.1, amp: 0.5, phase: 0 }],
  };
}

function backPiece(theme) {
  const pieces = {
    zorv: [
      box([-0.5, -8, 0], [1, 16, 1], 'metal'),
      box([0.5, -8, 0], [5, 1.5, 1], 'glow*'),
      box([4.5, -6.5, 0], [1.5, 2, 1], 'glow*'),
    ],
    ice: [
      box([-0.5, -9, 0], [1, 12, 0.6], 'glow*'),
      box([-2, 3, 0], [4, 1, 0.8], 'dark'),
      box([-0.5, 4, 0], [1, 3, 0.8], 'metal'),
    ],
    devil: [
      box([-0.5, -8, 0], [1, 16, 1], 'dark'),
      box([-2.5, -9, 0], [5, 1, 1], 'dark'),
      ...[-2.5, -0.5, 1.5].map((x) => box([x, -12, 0], [1, 3, 1], 'glow*')),
    ],
    tech: [
      box([-2.5, 0, 0], [5, 7, 2], 'metal'),
      box([-1.5, 1, 2], [3, 3, 0.3], 'glow*'),
      box([-2, 7, 0.5], [4, 1, 1], 'dark'),
    ],
    warden: [
      ...[-3, -1, 1, 3].map((x, i) =>
        box([x - 0.5, -3 - (i % 2) * 2, 0], [1, 6 + (i % 2) * 2, 1], i % 2 ? 'glow*' : 'main'),
      ),
    ],
    nature: [
      box([-0.5, -8, 0], [1, 16, 1], 'dark'),
      box([-1.5, -10, -0.5], [3, 2, 2], 'main'),
      box([0.5, -4, 0], [2, 1, 1], 'main'),
      box([-0.5, -11, 0], [1, 1, 1], 'glow*'),
    ],
  };
  const tilted = theme !== 'tech' && theme !== 'warden';
  return { parts: [part('back', [0, tilted ? 6 : 1, 2.5], pieces[theme], { rot: [0, 0, tilted ? 0.6 : 0] })] };
}

// What each set adds to a plain glove, drawn 2 pixels low and raised onto the hand (x -2..2, y 6..10, z -2..2 below
// the shoulder joint).
const GLOVE_EXTRAS = {
  // Armoured plates over the knuckles and a crystal shard on the back of the hand.
  zorv: [
    box([-2.6, 6, -2.6], [5.2, 1.6, 5.2], 'metal'),
    box([-2.4, 10.5, -2.5], [4.8, 1, 0.6], 'dark'),
    box([-0.5, 8, 2.2], [1, 2.5, 0.8], 'glow*'),
  ],
  // Icicles hang from the cuff.
  ice: [
    box([-2.5, 6.2, -2.5], [5, 1.2, 5], 'glow*'),
    ...[-2, -0.5, 1].map((x) => box([x, 7.4, -2.6], [0.8, 1.6, 0.4], 'glow*')),
  ],
  // Claws past the fingertips.
  devil: [
    box([-2.4, 6.4, -2.4], [4.8, 1, 4.8], 'dark'),
    ...[-1.8, -0.4, 1].map((x) => box([x, 10.2, -2.6], [0.8, 2.6, 0.6], 'glow*')),
  ],
  // Lit fingertips and a panel on the back.
  tech: [
    box([-2.3, 11, -2.4], [4.6, 1.3, 0.5], 'glow*'),
    box([-1.5, 8, 2.2], [3, 2, 0.4], 'metal'),
    box([-2.3, 6.6, -2.3], [4.6, 0.8, 4.6], 'dark'),
  ],
  // Sculk veins running down from the cuff.
  warden: [
    box([-2.4, 6.4, -2.4], [4.8, 1.2, 4.8], 'metal'),
    box([-1.2, 7.6, -2.3], [0.5, 3.5, 0.2], 'glow*'),
    box([0.8, 8.2, -2.3], [0.5, 2.8, 0.2], 'glow*'),
    box([-2.3, 8.5, -1], [0.2, 2.5, 0.5], 'glow*'),
  ],
  // Vines wound round the glove, with a leaf.
  nature: [
    box([-2.35, 7.4, -2.35], [4.7, 0.6, 4.7], 'metal'),
    box([-2.35, 9, -2.35], [4.7, 0.6, 4.7], 'metal'),
    box([-2.35, 10.6, -2.35], [4.7, 0.6, 4.7], 'metal'),
    box([-1, 6, -2.9], [2, 1.4, 0.4], 'glow*'),
  ],
};

function gloves(theme) {
  const glove = [
    box([-2.2, 7, -2.2], [4.4, 5.2, 4.4], theme === 'nature' ? 'dark' : 'main'),
    ...GLOVE_EXTRAS[theme],
  ].map(({ at, size, colour }) => box([at[0], at[1] - 2, at[2]], size, colour));
  return {
    parts: [
      part('glove_left', [1, 0, 0], glove, { anchor: 'left_arm' }),
      part('glove_right', [-1, 0, 0], glove, { anchor: 'right_arm' }),
    ],
    fx: [{ type: FX[theme], at: 'hands', rate: 1, size: 0.3, vel: [0, 0.01, 0], spread: 0.05 }],
  };
}

// What each set adds to a plain boot (the foot is x -2..2, y 8..12, z -2..2 below the hip joint; the toe at -z).
const BOOT_EXTRAS = {
  // A shin plate with a rift crystal.
  zorv: [box([-2.4, 5, -2.6], [4.8, 4, 0.6], 'metal'), box([-0.5, 6, -2.8], [1, 2, 0.3], 'glow*')],
  // Frost spikes round the sole.
  ice: [
    ...[-2.3, -0.5, 1.3].map((x) => box([x, 10, -3.3], [1, 1.4, 0.6], 'glow*')),
    box([-2.4, 7.6, -2.4], [4.8, 0.8, 4.8], 'glow*'),
  ],
  // Split hooves and a tall heel.
  devil: [
    box([-2.3, 11, -3.2], [2, 1.2, 1.4], 'dark'),
    box([0.3, 11, -3.2], [2, 1.2, 1.4], 'dark'),
    box([-1.5, 11, 2], [3, 1.2, 1], 'dark'),
    box([-0.3, 11, -3.3], [0.6, 1.2, 1.6], 'glow*'),
  ],
  // Thrusters glowing under the sole.
  tech: [box([-1.6, 12.2, -1.6], [3.2, 0.5, 3.2], 'glow*'), box([-2.4, 8.5, -2.4], [4.8, 0.6, 4.8], 'metal')],
  // Thick muffling pads with a sculk top.
  warden: [box([-2.7, 10.6, -3.4], [5.4, 1.8, 6.4], 'metal'), box([-2.4, 7.4, -2.4], [4.8, 1.1, 4.8], 'glow*')],
  // Roots spreading from the sole into the ground.
  nature: [
    box([-3.8, 11.6, -1], [1.6, 0.6, 0.8], 'dark'),
    box([2.2, 11.6, 0], [1.6, 0.6, 0.8], 'dark'),
    box([-0.5, 11.6, -4.6], [0.8, 0.6, 1.6], 'dark'),
    box([-2.3, 7.6, -2.3], [4.6, 0.8, 4.6], 'main'),
    box([0.6, 7, -2.6], [1.2, 1, 0.4], 'glow*'),
  ],
};

function boots(theme) {
  const boot = [
    box([-2.2, 8, -2.2], [4.4, 4.2, 4.4], 'main'),
    box([-2.3, 11, -3], [4.6, 1.2, 5.3], 'dark'),
    ...BOOT_EXTRAS[theme],
  ];
  return {
    parts: ['left_leg', 'right_leg'].map((leg) => part(`boot_${leg}`, [0, 0, 0], boot, { anchor: leg })),
    fx: [{ type: FX[theme], at: 'feet', rate: 1, size: 0.3, vel: [0, 0.01, 0], spread: 0.1 }],
  };
}

const withPalette = (theme, model) => ({ palette: PALETTES[theme], ...model });

export const SET_MODELS = Object.fromEntries(
  Object.keys(PALETTES).flatMap((theme) => {
    const names = {
      zorv: ['zorv_wings', 'zorv_crown', 'zorv_shield', 'zorv_wisp', 'zorv_scythe', 'zorv_gauntlets', 'zorv_greaves'],
    }[theme] ?? [
      `${theme}_wings`,
      theme === 'tech'
        ? 'tech_helmet'
        : theme === 'devil'
          ? 'devil_horns_set'
          : theme === 'nature'
            ? 'nature_antlers'
            : `${theme}_crown`,
      `${theme}_shield`,
      `${theme}_pet`,
      `${theme}_back`,
      `${theme}_gloves`,
      `${theme}_boots`,
    ];
    return [wings, headPiece, shield, pet, backPiece, gloves, boots].map((make, index) => [
      names[index],
      withPalette(theme, make(theme)),
    ]);
  }),
);
