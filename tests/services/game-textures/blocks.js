import { grain, noise, Picture, shade } from './picture.js';

const SANDSTONE = 0xdcc894;
// The game tints these itself, so their pictures are grey.
const TINTED = 0xb4b4b4;

const plain = (colour, strength) => new Picture().fill(grain(colour, strength));
const speckled = (picture, colour, share) => picture.fill((x, y) => (noise(x, y, colour) < share ? colour : null));
const dirt = () => speckled(plain(0x86603f, 0.12), 0x8d8479, 0.03);
const cutSandstone = () =>
  plain(SANDSTONE, 0.03).frame(0, 0, 16, 16, grain(0xbfa772, 0.05)).rect(1, 1, 14, 1, 0xeee0b4);
const obsidian = () => speckled(plain(0x1b1430, 0.25), 0x4b3480, 0.08);
const tntEnd = () => plain(0xc93a28, 0.08).fill((x, y) => (x % 4 === 3 || y % 4 === 3 ? 0x7d1f16 : null));

function cappedDirt(colour) {
  const depth = (x) => 3 + Math.floor(noise(x, 0, colour) * 3);
  return dirt().fill((x, y) => {
    if (y > depth(x)) return null;
    return y === depth(x) ? 0x5c4129 : grain(colour, 0.06)(x, y);
  });
}

function bark(colour) {
  return new Picture().fill((x, y) => shade(grain(colour, 0.16)(x * 2, y >> 2), x % 4 === 1 ? 0.75 : 1));
}

function log(name, barkColour, woodColour) {
  const ring = (x, y) => Math.floor(Math.max(Math.abs(x - 7.5), Math.abs(y - 7.5)));
  const top = bark(barkColour).rect(1, 1, 14, 14, (x, y) => shade(woodColour, ring(x, y) % 2 ? 0.84 : 1));
  return { [`${name}_log`]: bark(barkColour), [`${name}_log_top`]: top };
}

function leaves(colour, strength) {
  return new Picture().fill((x, y) => (noise(x, y, 5) < 0.16 ? null : grain(colour, strength)(x, y)));
}

function planks() {
  return new Picture().fill((x, y) => {
    const seam = y % 4 === 3 || x === ((y >> 2) * 7 + 3) % 16;
    return shade(grain(0xb08c55, 0.06)(x >> 2, y * 2), seam ? 0.7 : 1);
  });
}

function blades(colour, count) {
  const picture = new Picture();
  for (let blade = 0; blade < count; blade++) {
    const root = 2 + Math.round((blade * 11) / (count - 1));
    const tipX = root + Math.round((root - 7.5) / 3);
    const tipY = 3 + Math.floor(noise(blade, count) * 8);
    picture.line(root, 15, tipX, tipY, (_, y) => shade(colour, 1.2 - y * 0.025 - (blade % 2) * 0.12));
  }
  return picture;
}

function fern() {
  const picture = new Picture().line(8, 15, 8, 2, 0x8c8c8c);
  for (let y = 5; y < 16; y += 3) {
    const reach = 1 + Math.floor(y / 2.6);
    picture.line(7, y, 8 - reach, y - 2, grain(TINTED)).line(9, y, 8 + reach, y - 2, grain(TINTED));
  }
  return picture;
}

function deadBush() {
  const wood = grain(0x8a5f2c, 0.14);
  const picture = new Picture().line(8, 15, 7, 4, wood).line(8, 13, 2, 7, wood).line(8, 12, 13, 5, wood);
  return picture.line(4, 9, 4, 4, wood).line(11, 9, 14, 9, wood).line(7, 7, 10, 2, wood);
}

function flower(petal, heart) {
  const stem = new Picture().line(8, 15, 8, 8, 0x3f7d2a).line(7, 14, 5, 12, 0x58a038).line(9, 13, 11, 11, 0x58a038);
  return stem.ball(8, 6, 2.4, petal).dot(8, 6, heart);
}

function petals() {
  const picture = new Picture();
  for (let blossom = 0; blossom < 7; blossom++) {
    const rows = [' p ', 'pyp', ' p '];
    picture.stamp((blossom * 5 + 1) % 13, blossom * 2, rows, { p: grain(0xf5a9cf, 0.05), y: 0xfff0b0 });
  }
  return picture;
}

function rail() {
  const picture = new Picture().rect(1, 0, 14, 16, (x, y) => (y % 4 < 2 ? grain(0x77572f)(x, y) : null));
  return picture.rect(2, 0, 2, 16, grain(0xb5b8bd, 0.05)).rect(12, 0, 2, 16, grain(0xb5b8bd, 0.05));
}

function cobweb() {
  const silk = 0xe9edf0;
  const spokes = new Picture().line(0, 0, 15, 15, silk).line(0, 15, 15, 0, silk).line(8, 0, 8, 15, silk);
  return spokes.line(0, 8, 15, 8, silk).frame(2, 2, 12, 12, silk).frame(5, 5, 6, 6, silk);
}

function tntSide() {
  const sticks = new Picture().fill((x) => shade(0xd6402c, [1.1, 1, 0.9, 0.62][x % 4])).rect(0, 5, 16, 6, 0xefe9dc);
  return sticks.stamp(2, 6, ['### #  # ###', ' #  ## #  # ', ' #  # ##  # ', ' #  #  #  # '], { '#': 0x25202b });
}

const anchorSide = (glow) => obsidian().rect(0, 0, 16, 3, grain(0x4a4358)).ball(7.5, 9, 3.6, glow);
const anchorTop = (glow) => obsidian().frame(2, 2, 12, 12, 0x4a4358).rect(3, 3, 10, 10, grain(glow, 0.2));

export function blocks() {
  return {
    sand: plain(0xe2d3a0, 0.045),
    red_sand: plain(0xc4692b, 0.06),
    sandstone: new Picture().fill((x, y) => shade(grain(SANDSTONE, 0.05)(x >> 1, y * 2), y % 5 === 4 ? 0.87 : 1)),
    sandstone_top: plain(0xe3d2a2, 0.025),
    sandstone_bottom: plain(0xd2bd88, 0.08),
    cut_sandstone: cutSandstone(),
    chiseled_sandstone: cutSandstone().frame(3, 3, 10, 10, 0xa88f5a).frame(6, 6, 4, 4, 0xa88f5a),
    terracotta: plain(0x9a5f45, 0.03),
    orange_terracotta: plain(0xb05c28, 0.03),
    white_terracotta: plain(0xd4b5a1, 0.025),
    yellow_terracotta: plain(0xc08a2b, 0.03),
    red_terracotta: plain(0x913f30, 0.03),
    dirt: dirt(),
    stone: new Picture().fill((x, y) => grain(0x83848a, 0.08)(x >> 1, y)),
    snow: plain(0xf1f6fb, 0.018),
    grass_block_top: plain(0xc0c0c0, 0.08),
    grass_block_side: cappedDirt(0x66952f),
    grass_block_snow: cappedDirt(0xeef4fa),
    ...log('dark_oak', 0x45321c, 0x5e4226),
    ...log('spruce', 0x432c17, 0x80603a),
    ...log('cherry', 0x452833, 0xdca69d),
    dark_oak_leaves: leaves(TINTED, 0.22),
    spruce_leaves: leaves(0x969696, 0.2),
    cherry_leaves: leaves(0xeeaacb, 0.08),
    oak_planks: planks(),
    cactus_side: new Picture().rect(1, 0, 14, 16, (x, y) => {
      if (x % 4 === 2 && (x + y) % 5 === 0) return 0xe8e6b0;
      return shade(grain(0x4f9136, 0.05)(x, y), x % 4 === 0 ? 0.72 : 1);
    }),
    cactus_top: new Picture().rect(1, 1, 14, 14, grain(0x62a343, 0.06)).frame(4, 4, 8, 8, 0x47822f),
    dead_bush: deadBush(),
    short_dry_grass: blades(0xc4a660, 6),
    short_grass: blades(0xc8c8c8, 9),
    fern: fern(),
    poppy: flower(0xd8302a, 0x3a1512),
    dandelion: flower(0xf5cf2e, 0xe08d1a),
    pink_petals: petals(),
    obsidian: obsidian(),
    glowstone: speckled(plain(0xd9a04a, 0.22), 0xfff3c4, 0.14),
    respawn_anchor_side0: anchorSide(0x3a3348),
    respawn_anchor_side4: anchorSide(0xffc94f),
    respawn_anchor_top_off: anchorTop(0x161022),
    respawn_anchor_top: anchorTop(0xa53df0),
    respawn_anchor_bottom: obsidian(),
    rail: rail(),
    cobweb: cobweb(),
    tnt_side: tntSide(),
    tnt_top: tntEnd().ball(7.5, 7.5, 2, 0x3a3636),
    tnt_bottom: tntEnd(),
  };
}
