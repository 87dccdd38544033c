import { png, sha1 } from '../kit/content.js';
import { RELEASES } from './releases.js';

const SIDE = 540;
const BLOCK = 18;
const SKIES = [
  [96, 150, 220],
  [226, 140, 92],
  [70, 66, 132],
  [110, 184, 190],
];

export const patchNotes = () => ({
  version: 1,
  entries: RELEASES.filter(({ old }) => !old).map(({ id, type }) => ({
    title: `Minecraft: Java Edition ${id}`,
    version: id,
    type,
    image: { title: id, url: `/v2/images/${sha1(id)}.png` },
  })),
});

/** Blocky hills under a sky, different for each name. */
export function landscape(name) {
  const seed = Number.parseInt(sha1(name).slice(0, 4), 16);
  const shade = (colour, factor) => colour.map((channel) => Math.min(255, channel * factor));
  return png(SIDE, SIDE, (x, y) => {
    const [column, row] = [Math.floor(x / BLOCK), Math.floor(y / BLOCK)];
    const depth = row - Math.round(16 + 2 * Math.sin(seed + column / 4) + Math.sin(seed * 3 + column / 1.7));
    if (depth < 0) return shade(SKIES[seed % SKIES.length], 0.8 + row / 30);
    const grain = 0.85 + ((column * 7 + row * row * 13) % 5) / 20;
    return shade(depth < 2 ? [92, 152, 66] : [118, 86, 58], grain);
  });
}
