// Draws every cosmetic on one picture, to look them over: node art/cosmetics/sheet.js out.png [--player]
// (with --player each is worn by a plain player).
import { writeFileSync } from 'node:fs';
import { encodePng } from '../kit/png.js';
import { COSMETICS } from './catalogue.js';
import { MODELS } from './models.js';
import { thumbnailPixels } from './voxels.js';

const SIZE = 128;
const COLUMNS = 8;
const ids = Object.keys(MODELS);
const rows = Math.ceil(ids.length / COLUMNS);
const sheet = new Uint8Array(SIZE * COLUMNS * SIZE * rows * 4).fill(48);
ids.forEach((id, index) => {
  const [, slot, color] = COSMETICS.find((entry) => entry[0] === id) ?? [];
  // Pieces worn on the back are seen from behind.
  const behind = ['BACK', 'WINGS', 'TAIL'].includes(slot);
  const pixels = thumbnailPixels({ id, color, ...MODELS[id] }, SIZE, {
    player: process.argv.includes('--player'),
    behind,
  });
  const [left, top] = [(index % COLUMNS) * SIZE, Math.floor(index / COLUMNS) * SIZE];
  for (let y = 0; y < SIZE; y++) {
    for (let x = 0; x < SIZE; x++) {
      const from = (y * SIZE + x) * 4;
      if (pixels[from + 3]) sheet.set(pixels.subarray(from, from + 4), ((top + y) * SIZE * COLUMNS + left + x) * 4);
    }
  }
});
writeFileSync(
  process.argv.find((arg, index) => index > 1 && !arg.startsWith('--')) ?? 'cosmetics-sheet.png',
  encodePng(SIZE * COLUMNS, SIZE * rows, sheet),
);
console.log(ids.join(' '));
