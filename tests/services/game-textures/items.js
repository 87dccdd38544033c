// Tools point from the lower left to the upper right, which is how a hand expects them.
import { grain, Picture, shade } from './picture.js';

const DIAMOND = 0x4fe0d2;
const NETHERITE = 0x6a5c66;
const IRON = 0xcfd3d8;
const GOLD = 0xf2c230;
const WOOD = 0x8f6a35;
const GLASS = 0xcfe2f3;

const tones = (colour) => ({ '+': shade(colour, 1.3), '#': colour, '-': shade(colour, 0.72) });
const shaft = (length, colour = WOOD) => new Picture().line(1, 14, 1 + length, 14 - length, grain(colour, 0.15));

function sword(metal) {
  const blade = shaft(4).line(5, 9, 13, 1, shade(metal, 1.3)).line(6, 9, 14, 1, metal);
  return blade.line(6, 10, 14, 2, shade(metal, 0.75)).line(3, 8, 7, 12, GOLD).dot(1, 14, GOLD);
}

const axe = (metal) => shaft(11).stamp(6, 1, ['  ++', ' +###', '+####-', '+###---', ' +-  --'], tones(metal));
const pickaxe = (metal) =>
  shaft(10).stamp(
    5,
    2,
    ['++++##', '   --###', '      ##', '      -##', '       -#', '       -#', '        #', '        #'],
    tones(metal),
  );
const spear = (metal) => shaft(10).stamp(10, 1, ['  ++#', ' ++#-', ' +#--', ' #--', '#'], tones(metal));

function chestplate(metal) {
  const rows = ['+++#    #++#', '+###-  -###-', '+##########-', '--+#######--'];
  return new Picture().stamp(2, 2, [...rows, ...Array(6).fill('  +###+##-'), '   ------'], tones(metal));
}

function helmet(metal) {
  const rows = ['  ++++##', ' +######-', '+########-', '+########-', '+#- ## -#-', '+#      #-', '#-      --'];
  return new Picture().stamp(3, 4, rows, tones(metal));
}

const liquid = (colour) => new Picture().ball(7.5, 10, 3.4, colour);

function emptyBottle() {
  const glass = (x, y) => (Math.abs(Math.hypot(x - 7.5, y - 10) - 4) < 0.65 ? GLASS : null);
  return new Picture().fill(glass).rect(6, 3, 4, 3, GLASS).rect(7, 1, 2, 3, WOOD).dot(6, 9, 0xffffff);
}

function bucket(content) {
  const rows = [
    ' ++++++++',
    '+oooooooo-',
    '+#oooooo#-',
    '+########-',
    '+########-',
    ' +######-',
    ' +######-',
    '  -----',
  ];
  return new Picture().stamp(3, 4, rows, { ...tones(IRON), o: grain(content, 0.15) });
}

function bow() {
  const string = new Picture().line(3, 14, 14, 3, 0xdedede);
  return string.line(2, 14, 3, 7, WOOD).line(3, 7, 7, 3, shade(WOOD, 1.25)).line(7, 3, 14, 2, WOOD);
}

function crossbow() {
  const frame = new Picture().line(3, 3, 5, 10, 0xdedede).line(5, 10, 12, 12, 0xdedede).line(2, 13, 11, 4, WOOD);
  return frame.line(3, 2, 10, 3, 0x5f6168).line(10, 3, 12, 5, IRON).line(12, 5, 13, 12, 0x5f6168);
}

const arrow = () =>
  shaft(11).stamp(11, 2, ['++#', ' #-', '  -'], tones(IRON)).stamp(1, 12, ['##', '###', ' ##'], tones(0xf2f2f2));

function minecart() {
  const cart = new Picture().rect(4, 2, 8, 6, grain(0xd6402c)).rect(4, 4, 8, 2, 0xefe9dc);
  return cart
    .rect(2, 7, 12, 5, grain(0x7b7d84, 0.06))
    .rect(1, 7, 14, 1, IRON)
    .ball(4, 13, 1, 0x44444a)
    .ball(11, 13, 1, 0x44444a);
}

function totem() {
  const rows = [
    '   ++++##',
    '   +e##e-',
    '   +####-',
    '    ----',
    '+++#####+##-',
    ' --+####---',
    '   +#ee#-',
    '   +####-',
    '    +##-',
    '    +##-',
    '     --',
  ];
  return new Picture().stamp(2, 2, rows, { ...tones(GOLD), e: 0x1fae62 });
}

function elytra() {
  const rows = [
    '  ++##  ##+#',
    ' +###-  +###-',
    ...Array(4).fill('+####-  +####-'),
    '+###-    +###-',
    '+##-      +##-',
    ' #-        +#',
  ];
  return new Picture().stamp(1, 3, rows, tones(0x9a94b8));
}

function solidItems() {
  return {
    diamond_sword: sword(DIAMOND),
    netherite_sword: sword(NETHERITE),
    iron_sword: sword(IRON),
    diamond_axe: axe(DIAMOND),
    netherite_axe: axe(NETHERITE),
    netherite_pickaxe: pickaxe(NETHERITE),
    netherite_spear: spear(NETHERITE),
    mace: shaft(8, 0x8d9ad6).ball(10.5, 4.5, 3.7, 0x8b8e99).line(8, 2, 13, 7, IRON),
    trident: shaft(13, 0x58a898).line(8, 4, 11, 7, 0x58a898).line(8, 4, 11, 1, IRON).line(11, 7, 14, 4, IRON),
    diamond_chestplate: chestplate(DIAMOND),
    netherite_chestplate: chestplate(NETHERITE),
    netherite_helmet: helmet(NETHERITE),
    golden_apple: new Picture().ball(7.5, 9, 5, GOLD).line(8, 4, 9, 2, WOOD),
    golden_carrot: shaft(8, GOLD).line(3, 13, 10, 7, GOLD).ball(9, 6, 2, GOLD).line(11, 4, 13, 1, 0xb4c23c),
    end_crystal: new Picture().ball(7.5, 7.5, 4, 0xe45fd2).frame(2, 2, 12, 12, 0xe9d9fb),
    ender_pearl: new Picture().ball(7.5, 7.5, 5.4, 0x1f8574).ball(8, 8, 2, 0x0d3f3b),
    wind_charge: new Picture().ball(7.5, 7.5, 5.4, 0xb4c3ee).line(4, 6, 10, 5, 0xffffff).line(5, 10, 11, 8, 0x7887c4),
    glowstone_dust: new Picture().ball(6, 10, 3, GOLD).ball(10, 10, 3, GOLD).ball(8, 7, 3, 0xffdd70),
    experience_bottle: emptyBottle().ball(7.5, 10, 3.4, 0xa6e23c),
    totem_of_undying: totem(),
    tnt_minecart: minecart(),
    lava_bucket: bucket(0xf07a1a),
    water_bucket: bucket(0x3668dc),
    arrow: arrow(),
    elytra: elytra(),
    breeze_rod: shaft(12, 0xa9b6f0).line(2, 14, 14, 2, 0x7887c4),
    firework_rocket: new Picture()
      .rect(6, 5, 4, 7, (_, y) => (y % 2 ? 0xefe9dc : 0xd6402c))
      .ball(7.5, 3, 2, 0xd6402c)
      .line(8, 12, 8, 14, WOOD),
    flint_and_steel: new Picture()
      .stamp(2, 2, [' +++#', '+#  #', '+', '+', '+#  #', ' ##--'], tones(IRON))
      .ball(11, 11, 3, 0x4a4a52),
  };
}

export function items() {
  const outlined = Object.entries(solidItems()).map(([name, picture]) => [name, picture.outlined()]);
  return {
    ...Object.fromEntries(outlined),
    splash_potion: emptyBottle(),
    potion_overlay: liquid(0xd8d8d8),
    bow: bow(),
    crossbow_standby: crossbow(),
    crossbow_arrow: crossbow().line(6, 9, 13, 2, IRON),
    fishing_rod: shaft(12).line(14, 2, 14, 11, 0xdedede).ball(14, 12, 1, 0xd6402c),
  };
}
