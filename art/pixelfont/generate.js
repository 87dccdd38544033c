// Writes the page's pixel font: the open pixel face that the page uses for titles, with our own ampersand, since
// the face's own one is a crossed S that reads as a dollar sign in "SOUND & MOTION".
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { inflateSync } from 'node:zlib';
import { save } from '../kit/files.js';

const require = createRequire(import.meta.url);
const SOURCE = require.resolve('@fontsource/silkscreen/files/silkscreen-latin-400-normal.woff');

// One font pixel is 125 units; rows count up from the baseline, '#' is ink. Six rows like the face's digits' tops.
const PIXEL = 125;
const AMPERSAND = ['.##..', '#..#.', '.##..', '#.#.#', '#..#.', '.##.#'];

/** The tables of a WOFF 1 file, by tag. */
function tablesOf(woff) {
  const tables = new Map();
  for (let i = 0; i < woff.readUInt16BE(12); i++) {
    const at = 44 + i * 20;
    const [offset, stored, length] = [4, 8, 12].map((k) => woff.readUInt32BE(at + k));
    const data = woff.subarray(offset, offset + stored);
    tables.set(woff.toString('latin1', at, at + 4), stored < length ? inflateSync(data) : Buffer.from(data));
  }
  return tables;
}

/** The glyph of a character, from the cmap's format 4 subtable. */
function glyphOf(cmap, code) {
  for (let i = 0; i < cmap.readUInt16BE(2); i++) {
    const sub = cmap.readUInt32BE(4 + i * 8 + 4);
    if (cmap.readUInt16BE(sub) !== 4) continue;
    const twice = cmap.readUInt16BE(sub + 6);
    const ends = sub + 14;
    const starts = ends + twice + 2;
    const deltas = starts + twice;
    const ranges = deltas + twice;
    for (let s = 0; s < twice / 2; s++) {
      const start = cmap.readUInt16BE(starts + 2 * s);
      if (code < start || code > cmap.readUInt16BE(ends + 2 * s)) continue;
      const delta = cmap.readInt16BE(deltas + 2 * s);
      const range = cmap.readUInt16BE(ranges + 2 * s);
      if (!range) return (code + delta) & 0xffff;
      const glyph = cmap.readUInt16BE(ranges + 2 * s + range + 2 * (code - start));
      return glyph && (glyph + delta) & 0xffff;
    }
  }
  throw new Error(`the pixel face has no glyph for U+${code.toString(16)}`);
}

/** A simple glyph of one clockwise rectangle per run of ink in a row; the runs of a column touch, nonzero fills. */
function pixelGlyph(rows) {
  const boxes = [];
  rows.forEach((row, index) => {
    const y = (rows.length - 1 - index) * PIXEL;
    for (const run of row.matchAll(/#+/g))
      boxes.push([(run.index + 1) * PIXEL, y, (run.index + 1 + run[0].length) * PIXEL, y + PIXEL]);
  });
  const points = boxes.flatMap(([x0, y0, x1, y1]) => [
    [x0, y0],
    [x0, y1],
    [x1, y1],
    [x1, y0],
  ]);
  const xs = points.map(([x]) => x);
  const ys = points.map(([, y]) => y);
  const glyph = Buffer.alloc(10 + 2 * boxes.length + 2 + points.length + 4 * points.length);
  let at = glyph.writeInt16BE(boxes.length, 0);
  for (const value of [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)])
    at = glyph.writeInt16BE(value, at);
  boxes.forEach((_, i) => {
    at = glyph.writeUInt16BE(4 * i + 3, at);
  });
  at = glyph.writeUInt16BE(0, at);
  // Every point on the curve, with two-byte deltas.
  glyph.fill(1, at, at + points.length);
  at += points.length;
  for (const axis of [0, 1]) {
    let last = 0;
    for (const point of points) {
      at = glyph.writeInt16BE(point[axis] - last, at);
      last = point[axis];
    }
  }
  return { glyph, points: points.length, contours: boxes.length, width: (rows[0].length + 2) * PIXEL };
}

const pad4 = (data) => Buffer.concat([data, Buffer.alloc((4 - (data.length % 4)) % 4)]);

function checksum(data) {
  const padded = pad4(data);
  let sum = 0;
  for (let i = 0; i < padded.length; i += 4) sum = (sum + padded.readUInt32BE(i)) >>> 0;
  return sum;
}

/** The face with one glyph replaced, as a TrueType file. */
export function withGlyph(woff, code, rows) {
  const tables = tablesOf(woff);
  const head = tables.get('head');
  const loca = tables.get('loca');
  const long = head.readInt16BE(50) === 1;
  const count = tables.get('maxp').readUInt16BE(4);
  const offset = (g) => (long ? loca.readUInt32BE(4 * g) : 2 * loca.readUInt16BE(2 * g));
  const target = glyphOf(tables.get('cmap'), code);
  const drawn = pixelGlyph(rows);

  const old = tables.get('glyf');
  const glyphs = [];
  for (let g = 0; g < count; g++) {
    const own = g === target ? drawn.glyph : old.subarray(offset(g), offset(g + 1));
    glyphs.push(Buffer.concat([own, Buffer.alloc(own.length % 2)]));
  }
  const newLoca = Buffer.alloc((count + 1) * (long ? 4 : 2));
  let end = 0;
  for (let g = 0; g <= count; g++) {
    if (long) newLoca.writeUInt32BE(end, 4 * g);
    else newLoca.writeUInt16BE(end / 2, 2 * g);
    end += glyphs[g]?.length ?? 0;
  }
  tables.set('glyf', Buffer.concat(glyphs));
  tables.set('loca', newLoca);

  const maxp = tables.get('maxp');
  maxp.writeUInt16BE(Math.max(maxp.readUInt16BE(6), drawn.points), 6);
  maxp.writeUInt16BE(Math.max(maxp.readUInt16BE(8), drawn.contours), 8);
  const hmtx = tables.get('hmtx');
  const hhea = tables.get('hhea');
  hhea.writeUInt16BE(Math.max(hhea.readUInt16BE(10), drawn.width), 10);
  if (target < hhea.readUInt16BE(34)) {
    hmtx.writeUInt16BE(drawn.width, 4 * target);
    hmtx.writeInt16BE(PIXEL, 4 * target + 2);
  }
  head.writeUInt32BE(0, 8);
  return sfnt(tables);
}

/** Tables in tag order behind a directory with their checksums, and the whole file's adjustment in head. */
function sfnt(tables) {
  const tags = [...tables.keys()].sort();
  const power = 2 ** Math.floor(Math.log2(tags.length));
  const directory = Buffer.alloc(12 + 16 * tags.length);
  directory.writeUInt32BE(0x00010000, 0);
  directory.writeUInt16BE(tags.length, 4);
  directory.writeUInt16BE(power * 16, 6);
  directory.writeUInt16BE(Math.log2(power), 8);
  directory.writeUInt16BE(tags.length * 16 - power * 16, 10);
  let offset = directory.length;
  const bodies = tags.map((tag, i) => {
    const data = tables.get(tag);
    const at = 12 + 16 * i;
    directory.write(tag, at, 'latin1');
    directory.writeUInt32BE(checksum(data), at + 4);
    directory.writeUInt32BE(offset, at + 8);
    directory.writeUInt32BE(data.length, at + 12);
    offset += pad4(data).length;
    return pad4(data);
  });
  const file = Buffer.concat([directory, ...bodies]);
  const headAt = directory.readUInt32BE(12 + 16 * tags.indexOf('head') + 8);
  file.writeUInt32BE((0xb1b0afba - checksum(file)) >>> 0, headAt + 8);
  return file;
}

export default async function generate(folder) {
  // The updater window inlines it under this name too.
  await save(folder, 'fonts/oskel-pixel-caps-regular.ttf', withGlyph(await readFile(SOURCE), 0x26, AMPERSAND));
}
