import { Picture } from './picture.js';

const CELL = 8;
const GLYPH_WIDTH = 5;

// Each entry is a character followed by its rows from the top: one base-32 digit per row, a bit per pixel.
const GLYPHS = `
  Aehhvhhh Buhhuhhu Cehggghe Duhhhhhu Evgguggv Fvgguggg Gehgnhhf Hhhhvhhh Is88888s J11111he Khikokih Lggggggv
  Mhrllhhh Nhpljhhh Oehhhhhe Puhhuggg Qehhhlid Ruhhukih Sfgge11u Tv444444 Uhhhhhhe Vhhhhaa4 Whhhllrh Xhha4ahh
  Yhha4444 Zv1248gv a00e1fhf bgguhhhu c00fgggf d11fhhhf e00ehvgf f68u8888 g00fhhf1e hgguhhhh ig0ggggg j202222ic
  kggikoki lgggggg8 m00qllll n00uhhhh o00ehhhe p00uhhugg q00fhhf11 r00mpggg s00fge1u t88s8884 u00hhhhf v00hhha4
  w00hhlla x00ha4ah y00hhhf1e z00v248v 0ehjlphe 14c4444e 2eh168gv 3eh161he 426aiv22 5vgu11he 6egguhhe 7v124888
  8ehhehhe 9ehhf11e !ggggg0g ?eh12404 .000000g ,000000gg :00g000g 'gg )g84448g (48ggg84 -000u _0000000v +044v44
  /11248gg =00v0v`;

/** The font sheet: 16 x 16 cells in character order, white on nothing. */
export function asciiSheet() {
  const picture = new Picture(16 * CELL);
  for (const [character, ...rows] of GLYPHS.trim().split(/\s+/)) {
    const code = character.charCodeAt(0);
    const bits = rows.map((row) => Number.parseInt(row, 32).toString(2).padStart(GLYPH_WIDTH, '0'));
    picture.stamp((code % 16) * CELL, (code >> 4) * CELL, bits, { 1: 0xffffff });
  }
  return picture;
}
