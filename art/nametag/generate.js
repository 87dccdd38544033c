// Writes the name tag's logos: our pixel mark, 12 x 12, in each colour a player can pick for the tag.
import sharp from 'sharp';
import { save } from '../kit/files.js';

const COLOURS = {
  red: [232, 72, 72],
  green: [92, 204, 104],
  yellow: [246, 200, 64],
  white: [240, 240, 240],
  purple: [170, 110, 232],
};

// '#' is the colour, '+' a darker edge, '.' clear.
const MARK = [
  '............',
  '.##......##.',
  '.###....###.',
  '.####..####.',
  '.##.####.##.',
  '.##..##..##.',
  '.##......##.',
  '.##......##.',
  '.##......##.',
  '.++......++.',
  '............',
  '............',
];

export default async function generate(folder) {
  for (const [name, [r, g, b]] of Object.entries(COLOURS)) {
    const pixels = Buffer.alloc(12 * 12 * 4);
    MARK.forEach((row, y) => {
      [...row].forEach((cell, x) => {
        if (cell === '.') return;
        const k = cell === '+' ? 0.6 : 1;
        pixels.set([Math.round(r * k), Math.round(g * k), Math.round(b * k), 255], (y * 12 + x) * 4);
      });
    });
    const png = await sharp(pixels, { raw: { width: 12, height: 12, channels: 4 } })
      .png()
      .toBuffer();
    await save(folder, `nametag/logo_${name}.png`, png);
  }
}
