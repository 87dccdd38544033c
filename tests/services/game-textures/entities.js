import { grain, Picture, shade } from './picture.js';

/** Paints the unfolded box at a corner; `sideRow` gives the paint of each row of its four sides. */
function box(picture, [u, v], [width, height, depth], sideRow) {
  picture.rect(u + depth, v, width, depth, sideRow(0)).rect(u + depth + width, v, width, depth, sideRow(height - 1));
  for (let row = 0; row < height; row++) picture.rect(u, v + depth + row, 2 * (width + depth), 1, sideRow(row));
}

function skin({ tone, hair, eyes, coat, trim, trousers, armWidth, hairLength }) {
  const picture = new Picture(64);
  const [flesh, locks, cloth] = [grain(tone, 0.02), grain(hair, 0.1), grain(coat, 0.05)];
  const arm = (row) => (row === 7 ? trim : row < 7 ? cloth : flesh);
  const leg = (row) => (row < 9 ? grain(trousers, 0.06) : grain(0x45301f));

  box(picture, [0, 0], [8, 8, 8], (row) => (row < hairLength ? locks : flesh));
  const face = ['hhhhhhhh', 'hhhhhhhh', 'hhhssssh', 'ssssssss', 'swessews', 'ssssssss', 'sssmmsss', 'ssssssss'];
  picture.stamp(8, 8, face, { h: locks, s: flesh, w: 0xffffff, e: eyes, m: shade(tone, 0.68) });
  box(picture, [16, 16], [8, 12, 4], (row) => (row === 10 ? 0x3a2a1c : cloth));
  picture.rect(23, 21, 2, 9, 0xefe6d2).rect(20, 20, 8, 1, trim).rect(23, 30, 2, 1, trim);
  box(picture, [40, 16], [armWidth, 12, 4], arm);
  box(picture, [32, 48], [armWidth, 12, 4], arm);
  box(picture, [0, 16], [4, 12, 4], leg);
  box(picture, [16, 48], [4, 12, 4], leg);
  return picture;
}

function plates(metal, from, to) {
  return (row) => {
    if (row < from || row > to) return null;
    if (row === from) return grain(shade(metal, 1.2), 0.04);
    return grain(row === to ? shade(metal, 0.68) : metal, 0.07);
  };
}

function armour(metal) {
  const picture = new Picture(64, 32);
  box(picture, [0, 0], [8, 8, 8], plates(metal, 0, 2));
  picture.rect(0, 11, 9, 3, grain(metal, 0.07)).rect(15, 11, 17, 3, grain(metal, 0.07));
  box(picture, [16, 16], [8, 12, 4], plates(metal, 0, 8));
  picture.stamp(22, 22, [' ## ', '####', ' ## '], { '#': shade(metal, 1.35) });
  box(picture, [40, 16], [4, 12, 4], plates(metal, 0, 4));
  box(picture, [0, 16], [4, 12, 4], plates(metal, 8, 11));
  return picture;
}

function leggings(metal) {
  const picture = new Picture(64, 32);
  box(picture, [16, 16], [8, 12, 4], plates(shade(metal, 0.85), 8, 11));
  box(picture, [0, 16], [4, 12, 4], plates(shade(metal, 0.85), 0, 8));
  return picture;
}

const METALS = { netherite: 0x51464e, diamond: 0x4ccfc4, iron: 0xc4c8cd, gold: 0xe8bb33 };

export function entities() {
  const pictures = {
    'player/wide/steve': skin({
      tone: 0xd29c74,
      hair: 0x2d2422,
      eyes: 0x2f5d8a,
      coat: 0x9c2f33,
      trim: 0xe8b53a,
      trousers: 0x343b4c,
      armWidth: 4,
      hairLength: 5,
    }),
    'player/slim/alex': skin({
      tone: 0x9c6a48,
      hair: 0xe6dfd0,
      eyes: 0x5b3a8c,
      coat: 0x3a4f9c,
      trim: 0xd9dde8,
      trousers: 0x4a3d35,
      armWidth: 3,
      hairLength: 8,
    }),
    'signs/oak': new Picture(64, 32).fill((x, y) => shade(grain(0xbd9a60, 0.04)(x >> 2, y * 2), y % 4 === 1 ? 0.9 : 1)),
    'end_crystal/end_crystal': new Picture(64, 32).fill(grain(0xe45fd2, 0.15)),
  };
  for (const [name, metal] of Object.entries(METALS)) {
    pictures[`equipment/humanoid/${name}`] = armour(metal);
    pictures[`equipment/humanoid_leggings/${name}`] = leggings(metal);
  }
  return pictures;
}
