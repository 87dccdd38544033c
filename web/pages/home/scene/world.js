// The generated block world of the home scene: heights, buildings, trees and plants, turned into faces grouped by
// texture. Pure data, no drawing, so the same seed and biome give the same world everywhere.
import { nearest, seeded } from './random.js';

const EDGE = 44;

export const BIOMES = {
  desert: {
    top: 'sand',
    fill: 'sand',
    deep: 'sandstone',
    cactus: 0.28,
    plants: ['dead_bush', 'short_dry_grass'],
    tries: 160,
  },
  forest: {
    top: 'grass',
    fill: 'dirt',
    deep: 'stone',
    tree: 'dark_oak',
    trees: 120,
    plants: ['short_grass', 'short_grass', 'fern', 'poppy', 'dandelion'],
    tries: 260,
  },
  snowy: {
    top: 'snowy_grass',
    fill: 'dirt',
    deep: 'stone',
    tree: 'spruce',
    trees: 90,
    plants: ['fern', 'short_grass'],
    tries: 70,
  },
  badlands: {
    top: 'red_sand',
    fill: 'terracotta',
    deep: 'terracotta',
    banded: true,
    cactus: 0.18,
    plants: ['dead_bush'],
    tries: 120,
  },
  cherry: {
    top: 'grass',
    fill: 'dirt',
    deep: 'stone',
    tree: 'cherry',
    trees: 70,
    plants: ['pink_petals', 'short_grass', 'pink_petals'],
    tries: 240,
  },
};

const BANDS = ['terracotta', 'yellow_terracotta', 'red_terracotta', 'white_terracotta'];
const AO = [1, 0.82, 0.68, 0.55];

/** A face of the unit block: corners counter-clockwise from `from`, along `right`, then `up`. */
function cubeFace(face, light, n, from, right, up) {
  const add = (a, b) => a.map((v, i) => v + b[i]);
  return { n, face, light, c: [from, add(from, right), add(add(from, right), up), add(from, up)] };
}
const DIRS = [
  cubeFace('top', 1, [0, 1, 0], [0, 1, 1], [1, 0, 0], [0, 0, -1]),
  cubeFace('bottom', 0.5, [0, -1, 0], [0, 0, 0], [1, 0, 0], [0, 0, 1]),
  cubeFace('side', 0.8, [0, 0, 1], [0, 0, 1], [1, 0, 0], [0, 1, 0]),
  cubeFace('side', 0.8, [0, 0, -1], [1, 0, 0], [-1, 0, 0], [0, 1, 0]),
  cubeFace('side', 0.6, [1, 0, 0], [1, 0, 1], [0, 0, -1], [0, 1, 0]),
  cubeFace('side', 0.6, [-1, 0, 0], [0, 0, 0], [0, 0, 1], [0, 1, 0]),
];
const TOP = DIRS[0];

/** The corners of one face of the box from `lo` to `hi`. */
const boxFace = (dir, lo, hi) => dir.c.map((corner) => corner.map((v, i) => (v ? hi[i] : lo[i])));

function noise(x, z) {
  return (
    Math.sin(0.21 * x) +
    Math.sin(0.17 * z + 1.3) +
    0.6 * Math.sin(0.11 * (x + z) + 0.4) +
    0.4 * Math.sin(0.53 * x - 0.37 * z)
  );
}

function baseHeight(x, z) {
  const d = Math.hypot(x, z);
  if (d < 6.5) return 0;
  const w = Math.min(1, (d - 6.5) / 9);
  return Math.max(-1, nearest(1.5 * w * noise(x, z) + 2.2 * w * w * (0.6 + 0.4 * Math.sin(3 * Math.atan2(z, x)))));
}

/** Whether the camera's corridor of view crosses the column, grown by the margin. */
export function inView(x, z, m) {
  const dx = x + 8.5;
  const dz = z - 8.25;
  const d = Math.hypot(dx, dz);
  const cos = d > 0 ? (dx * 0.69 - dz * 0.72) / (d * Math.hypot(0.69, 0.72)) : 1;
  return (d < 34 + m && cos > 0.42 - 0.02 * m) || d < 12 + m || Math.hypot(x, z) < 13 + m;
}

// The texture of one face of a block: top, bottom or side.
function faceTexture(block, face, biome) {
  switch (block) {
    case 'sandstone':
      return face === 'top' ? 'sandstone_top' : face === 'bottom' ? 'sandstone_bottom' : 'sandstone';
    case 'cut_sandstone':
    case 'chiseled_sandstone':
      return face === 'side' ? block : 'sandstone_top';
    case 'terracotta':
      return biome === 'desert' ? 'orange_terracotta' : 'terracotta';
    case 'grass':
      return face === 'top' ? 'grass_block_top' : face === 'bottom' ? 'dirt' : 'grass_block_side';
    case 'snowy_grass':
      return face === 'top' ? 'snow' : face === 'bottom' ? 'dirt' : 'grass_block_snow';
    default:
      return block.endsWith('_log') && face !== 'side' ? `${block}_top` : block;
  }
}

/** Collects quads per texture: positions, texture coordinates, brightness colours and indices. */
class Faces {
  constructor() {
    this.groups = new Map();
  }
  group(texture) {
    if (!this.groups.has(texture)) this.groups.set(texture, { positions: [], uvs: [], colors: [], indices: [] });
    return this.groups.get(texture);
  }
  quad(texture, corners, light) {
    const g = this.group(texture);
    const base = g.positions.length / 3;
    const uv = [0, 0, 1, 0, 1, 1, 0, 1];
    corners.forEach((c, i) => {
      g.positions.push(c[0], c[1], c[2]);
      g.uvs.push(uv[2 * i], uv[2 * i + 1]);
      const l = Array.isArray(light) ? light[i] : light;
      g.colors.push(l, l, l);
    });
    // The diagonal that splits the darker pair keeps shading even across the quad.
    const ls = Array.isArray(light) ? light : [light, light, light, light];
    if (ls[0] + ls[2] < ls[1] + ls[3]) g.indices.push(base + 1, base + 2, base + 3, base + 1, base + 3, base);
    else g.indices.push(base, base + 1, base + 2, base, base + 2, base + 3);
  }
  list() {
    return [...this.groups].map(([texture, g]) => ({ texture, ...g }));
  }
}

const key = (x, y, z) => `${x},${y},${z}`;

/**
 * The world of one seed and biome: `terrain` and `plants` are lists of {texture, positions, uvs, colors, indices},
 * `leaves` one such group with its texture name, `height(x, z)` the ground, and `houses` the village.
 */
export function generate({ seed = 7, biome: wanted = 'desert', village = true, houses: places } = {}) {
  const biome = BIOMES[wanted] ? wanted : 'desert';
  const kind = BIOMES[biome];
  const random = seeded(seed);
  const uniform = (a, b) => a + (b - a) * random();
  const size = 2 * EDGE + 1;
  const heights = new Int32Array(size * size);
  const at = (x, z) => (x + EDGE) * size + (z + EDGE);
  const inside = (x, z) => Math.abs(x) <= EDGE && Math.abs(z) <= EDGE;
  const height = (x, z) => {
    const ix = Math.floor(x);
    const iz = Math.floor(z);
    return inside(ix, iz) ? heights[at(ix, iz)] : -8;
  };
  for (let x = -EDGE; x <= EDGE; x++) for (let z = -EDGE; z <= EDGE; z++) heights[at(x, z)] = baseHeight(x, z);

  const flatten = (x0, x1, z0, z1) => {
    const values = [];
    for (let x = x0; x <= x1; x++) for (let z = z0; z <= z1; z++) values.push(height(x, z));
    values.sort((a, b) => a - b);
    const median = values[Math.floor(values.length / 2)];
    for (let x = x0 - 2; x <= x1 + 2; x++) {
      for (let z = z0 - 2; z <= z1 + 2; z++) {
        if (!inside(x, z)) continue;
        const q = Math.max(x0 - x, x - x1, z0 - z, z - z1, 0);
        heights[at(x, z)] = q === 0 ? median : nearest((median * (3 - q) + heights[at(x, z)] * q) / 3);
      }
    }
    return median;
  };

  if (biome === 'desert') {
    flatten(-21, -7, -26, -13);
    flatten(8, 10, 4, 6);
  }
  const corners =
    village === false
      ? []
      : (places ??
        (biome === 'desert'
          ? [
              [7, -16],
              [15, -10],
              [-1, -21],
            ]
          : [
              [-6, -19],
              [3, -22],
              [12, -17],
            ]));
  const houses = corners.map(([x0, z0]) => {
    const floor = flatten(x0, x0 + 6, z0, z0 + 5);
    return { x0, z0, W: 7, D: 6, floor, door: [x0 + 3.5, z0 + 6], centre: [x0 + 3.5, floor + 1, z0 + 3] };
  });

  // Solid blocks by position; terrain blocks skip their bottom faces.
  const solid = new Map();
  const terrain = new Set();
  for (let x = -EDGE; x <= EDGE; x++) {
    for (let z = -EDGE; z <= EDGE; z++) {
      const h = heights[at(x, z)];
      for (let y = h - 3; y <= h; y++) {
        const depth = h - y;
        let block = depth === 0 ? kind.top : depth === 1 ? kind.fill : kind.deep;
        if (kind.banded && depth >= 2) block = BANDS[((y % 4) + 4) % 4];
        solid.set(key(x, y, z), block);
        terrain.add(key(x, y, z));
      }
    }
  }
  const put = (x, y, z, block) => {
    solid.set(key(x, y, z), block);
    terrain.delete(key(x, y, z));
  };
  const clear = (x, y, z) => solid.delete(key(x, y, z));

  if (biome === 'desert') {
    const base = height(-14, -20);
    for (let s = 0; s < 5; s++) {
      const half = 6 - s;
      const block = s === 2 ? 'terracotta' : s % 2 ? 'cut_sandstone' : 'sandstone';
      for (let x = -half; x <= half; x++)
        for (let z = -half; z <= half; z++)
          if (s === 0 || Math.abs(x) === half || Math.abs(z) === half) put(-14 + x, base + 1 + s, -20 + z, block);
    }
    for (const tx of [-20, -8]) {
      for (let l = 0; l <= 8; l++) {
        const block =
          l === 5 ? 'terracotta' : l === 8 ? 'cut_sandstone' : l % 3 === 1 ? 'chiseled_sandstone' : 'sandstone';
        for (let a = -1; a <= 1; a++)
          for (let b = -1; b <= 1; b++) if (a || b || l === 8) put(tx + a, base + 1 + l, -14 + b, block);
      }
    }
  }

  const log = kind.tree ? `${kind.tree}_log` : null;
  for (const { x0, z0, floor } of houses) {
    const m = log
      ? {
          corner: log,
          beam: log,
          crenel: log,
          base: 'stone',
          wall: 'oak_planks',
          roof: 'oak_planks',
          floor: 'oak_planks',
        }
      : {
          corner: 'chiseled_sandstone',
          beam: 'terracotta',
          crenel: 'sandstone',
          base: 'cut_sandstone',
          wall: 'sandstone',
          roof: 'cut_sandstone',
          floor: 'cut_sandstone',
        };
    for (let x = x0; x <= x0 + 6; x++) {
      for (let z = z0; z <= z0 + 5; z++) {
        const rim = x === x0 || x === x0 + 6 || z === z0 || z === z0 + 5;
        const corner = (x === x0 || x === x0 + 6) && (z === z0 || z === z0 + 5);
        if (!rim) put(x, floor, z, m.floor);
        for (let level = 1; level <= 3; level++) {
          if (!rim) {
            clear(x, floor + level, z);
            continue;
          }
          const door = z === z0 + 5 && x === x0 + 3 && level <= 2;
          const window =
            level === 2 &&
            ((z === z0 + 5 && (x === x0 + 1 || x === x0 + 5)) ||
              ((x === x0 || x === x0 + 6) && (z === z0 + 2 || z === z0 + 3)));
          if (door || window) clear(x, floor + level, z);
          else put(x, floor + level, z, corner ? m.corner : level === 3 ? m.beam : level === 1 ? m.base : m.wall);
        }
        put(x, floor + 4, z, m.roof);
        if (rim && (corner || (x + z) % 2 === 0)) put(x, floor + 5, z, m.crenel);
      }
    }
  }

  if (biome === 'desert') {
    const y = height(9, 5);
    for (let a = -1; a <= 1; a++) {
      for (let b = -1; b <= 1; b++) {
        if (a || b) put(9 + a, y + 1, 5 + b, 'cut_sandstone');
        put(9 + a, y + 4, 5 + b, 'cut_sandstone');
      }
    }
    for (const [a, b] of [
      [-1, -1],
      [1, -1],
      [-1, 1],
      [1, 1],
    ])
      for (const dy of [2, 3]) put(9 + a, y + dy, 5 + b, 'sandstone');
  }

  const nearHouse = (x, z, margin, front) =>
    houses.some((h) => x >= h.x0 - margin && x <= h.x0 + 6 + margin && z >= h.z0 - margin && z <= h.z0 + 5 + front);

  const leaves = new Map();
  const leaf = (x, y, z) => {
    if (!solid.has(key(x, y, z))) leaves.set(key(x, y, z), [x, y, z]);
  };
  if (kind.tree) {
    let grown = 0;
    for (let tries = 0; tries < 900 && grown < kind.trees; tries++) {
      const x = Math.floor(uniform(-41, 41));
      const z = Math.floor(uniform(-41, 41));
      if (inView(x, z, 3) || nearHouse(x, z, 4, 7)) continue;
      grown++;
      const base = height(x, z) + 1;
      if (kind.tree === 'dark_oak') {
        const h = 5 + Math.floor(random() * 3);
        for (let l = 0; l < h; l++)
          for (const [a, b] of [
            [0, 0],
            [1, 0],
            [0, 1],
            [1, 1],
          ])
            put(x + a, base + l, z + b, log);
        for (let level = h - 2; level <= h + 1; level++) {
          const r = level < h ? 3 : 2;
          for (let a = -r; a <= r + 1; a++)
            for (let b = -r; b <= r + 1; b++)
              if (Math.abs(a - 0.5) + Math.abs(b - 0.5) < r + 1.6 && random() < 0.94) leaf(x + a, base + level, z + b);
        }
      } else if (kind.tree === 'spruce') {
        const h = 6 + Math.floor(random() * 4);
        for (let l = 0; l < h; l++) put(x, base + l, z, log);
        for (let q = 2; q <= h; q++) {
          const r = (Math.max(0, nearest(0.45 * (h - q))) % 3) + (q === h ? 0 : 1) - (q % 2 === 0 ? 1 : 0);
          for (let a = -r; a <= r; a++)
            for (let b = -r; b <= r; b++) if (Math.abs(a) + Math.abs(b) <= r + 0.5) leaf(x + a, base + q, z + b);
        }
        leaf(x, base + h, z);
        leaf(x, base + h + 1, z);
      } else {
        const h = 4 + Math.floor(random() * 2);
        const [dx, dz] = [
          [1, 0],
          [-1, 0],
          [0, 1],
          [0, -1],
        ][Math.floor(random() * 4)];
        for (let l = 0; l < h; l++) put(x + (l >= 3 ? dx : 0), base + l, z + (l >= 3 ? dz : 0), log);
        const [cx, cy, cz] = [x + dx, base + h - 1, z + dz];
        for (const [level, r] of [
          [-1, 3],
          [0, 3],
          [1, 2],
        ])
          for (let a = -r; a <= r; a++)
            for (let b = -r; b <= r; b++)
              if (Math.hypot(a, b) < r + 0.4 && random() < 0.92) leaf(cx + a, cy + level, cz + b);
      }
    }
  }

  const faces = new Faces();
  const plants = new Faces();
  const cacti = [];
  for (let tries = 0; tries < kind.tries; tries++) {
    const x = Math.floor(uniform(-42, 42));
    const z = Math.floor(uniform(-42, 42));
    const d = Math.hypot(x, z);
    if ((x < 2 && z > -2 && d < 16) || Math.hypot(x - 4.2, z - 6.5) < 5 || d < 8.5) continue;
    if ((Math.abs(x - 9) < 3 && Math.abs(z - 5) < 3) || (Math.abs(x + 14) < 9 && Math.abs(z + 20) < 10)) continue;
    if (nearHouse(x, z, 1, 5)) continue;
    const y = height(x, z) + 1;
    if (solid.has(key(x, y, z)) || leaves.has(key(x, y, z))) continue;
    if (kind.cactus && random() < kind.cactus) {
      const tall = 1 + Math.floor(random() * 3);
      for (let l = 0; l < tall; l++) solid.set(key(x, y + l, z), 'cactus');
      cacti.push([x, y, z, tall]);
      continue;
    }
    const plant = kind.plants[Math.floor(random() * kind.plants.length)];
    const s = uniform(0.85, 1.1);
    const [cx, cz] = [x + 0.5, z + 0.5];
    if (plant === 'pink_petals') {
      plants.quad(plant, boxFace(TOP, [x, y, z], [x + 1, y + 0.06, z + 1]), 0.9);
      continue;
    }
    const w = 0.45 * s;
    const top = y + 0.9 * s;
    // Two crossed diagonal quads.
    for (const [za, zb] of [
      [cz - w, cz + w],
      [cz + w, cz - w],
    ]) {
      plants.quad(
        plant,
        [
          [cx - w, y, za],
          [cx + w, y, zb],
          [cx + w, top, zb],
          [cx - w, top, za],
        ],
        0.9,
      );
    }
  }

  // A cactus is thinner than a block, so it neither hides nor is hidden; its faces are built on their own.
  const isSolid = (x, y, z) => {
    const block = solid.get(key(x, y, z));
    return block !== undefined && block !== 'cactus';
  };
  for (const [k, block] of solid) {
    if (block === 'cactus') continue;
    const [x, y, z] = k.split(',').map(Number);
    for (const dir of DIRS) {
      if (dir.face === 'bottom' && terrain.has(k)) continue;
      if (isSolid(x + dir.n[0], y + dir.n[1], z + dir.n[2])) continue;
      const corners = boxFace(dir, [x, y, z], [x + 1, y + 1, z + 1]);
      let light = dir.light;
      if (dir.face === 'top') {
        light = dir.c.map(([a, , c]) => {
          const sx = a ? 1 : -1;
          const sz = c ? 1 : -1;
          const s1 = isSolid(x + sx, y + 1, z) ? 1 : 0;
          const s2 = isSolid(x, y + 1, z + sz) ? 1 : 0;
          const dg = isSolid(x + sx, y + 1, z + sz) ? 1 : 0;
          return AO[s1 && s2 ? 3 : s1 + s2 + dg];
        });
      }
      faces.quad(faceTexture(block, dir.face, biome), corners, light);
    }
  }

  // Cactus sides stand in from the block's edge, yet span its full width.
  const cactus = new Faces();
  const inset = 1 / 16;
  for (const [x, y, z, tall] of cacti) {
    for (let l = 0; l < tall; l++) {
      for (const dir of DIRS) {
        if (dir.face !== 'side') continue;
        const axis = dir.n[0] ? 0 : 2;
        const lo = [x, y + l, z];
        const hi = [x + 1, y + l + 1, z + 1];
        lo[axis] += inset;
        hi[axis] -= inset;
        cactus.quad('cactus_side', boxFace(dir, lo, hi), dir.light);
      }
    }
    const top = [x + 1 - inset, y + tall, z + 1 - inset];
    cactus.quad('cactus_top', boxFace(TOP, [x + inset, y, z + inset], top), 1);
  }

  const leafFaces = new Faces();
  const leafTexture = kind.tree ? `${kind.tree}_leaves` : null;
  for (const [x, y, z] of leaves.values()) {
    for (const dir of DIRS) {
      const n = key(x + dir.n[0], y + dir.n[1], z + dir.n[2]);
      if (leaves.has(n) || isSolid(x + dir.n[0], y + dir.n[1], z + dir.n[2])) continue;
      leafFaces.quad(leafTexture, boxFace(dir, [x, y, z], [x + 1, y + 1, z + 1]), dir.light);
    }
  }

  return {
    biome,
    terrain: faces.list(),
    plants: [...plants.list(), ...cactus.list()],
    leaves: leafTexture
      ? { texture: leafTexture, ...(leafFaces.list()[0] ?? { positions: [], uvs: [], colors: [], indices: [] }) }
      : null,
    height,
    houses,
    blocks: solid.size,
  };
}
