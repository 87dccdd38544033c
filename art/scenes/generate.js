// Writes the pixel landscapes that stand behind profiles, news and the home hero: drawn from numbers, so they are ours.
import sharp from 'sharp';
import { save } from '../kit/files.js';

const W = 160;
const H = 90;
const CELL = 8;

/** A small deterministic random source, so every build draws the same pictures. */
function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

const mixHex = (a, b, k) => {
  const pa = [1, 3, 5].map((i) => Number.parseInt(a.slice(i, i + 2), 16));
  const pb = [1, 3, 5].map((i) => Number.parseInt(b.slice(i, i + 2), 16));
  return `#${pa
    .map((v, i) =>
      Math.round(v + (pb[i] - v) * k)
        .toString(16)
        .padStart(2, '0'),
    )
    .join('')}`;
};

const rect = (x, y, w, h, fill) => `<rect x="${x}" y="${y}" width="${w}" height="${h}" fill="${fill}"/>`;

function sky(top, bottom) {
  const bands = 12;
  let out = '';
  for (let i = 0; i < bands; i++)
    out += rect(0, (i * H) / bands, W, H / bands + 1, mixHex(top, bottom, i / (bands - 1)));
  return out;
}

function clouds(rand, count, colour, maxY) {
  let out = '';
  for (let i = 0; i < count; i++) {
    const x = Math.floor(rand() * W);
    const y = Math.floor(rand() * maxY);
    const w = 8 + Math.floor(rand() * 14);
    out += rect(x, y, w, 2, colour) + rect(x + 2, y - 1, w - 5, 1, colour) + rect(x + 3, y + 2, w - 4, 1, colour);
  }
  return out;
}

/** One ridge of columns: its height follows a few waves; the top rows take the grass colour. */
function ridge(rand, { base, amp, body, top, topRows = 1, trees = 0, trunk = '#3b2a1a', leaf = top }) {
  const waves = [0, 1, 2].map(() => ({ f: 0.02 + rand() * 0.08, p: rand() * 6.3, a: 0.4 + rand() }));
  let out = '';
  for (let x = 0; x < W; x++) {
    let h = 0;
    for (const w of waves) h += Math.sin(x * w.f + w.p) * w.a;
    const y = Math.round(base - h * amp);
    out += rect(x, y, 1, H - y, body) + rect(x, y, 1, topRows, top);
    if (trees && rand() < trees && x > 1 && x < W - 2) {
      out += rect(x, y - 4, 1, 4, trunk) + rect(x - 2, y - 8, 5, 4, leaf) + rect(x - 1, y - 9, 3, 1, leaf);
    }
  }
  return out;
}

function island(rand, cx, cy, size) {
  let out = '';
  for (let i = 0; i < size; i++) {
    const w = (size - i) * 2;
    out += rect(cx - w / 2, cy + i, w, 1, i === 0 ? '#5fae3e' : i < 2 ? '#7a5230' : '#5a3c24');
  }
  out += rect(cx - 1, cy - 5, 1, 5, '#4a3320') + rect(cx - 3, cy - 8, 5, 3, '#3f8f35');
  return out + (rand() < 0.5 ? rect(cx + size / 2, cy - 2, 2, 2, '#9fd2ff') : '');
}

const svg = (body, transparent = false) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="${W * CELL}" height="${H * CELL}" viewBox="0 0 ${W} ${H}" shape-rendering="crispEdges">${transparent ? '' : ''}${body}</svg>`;

const PICTURES = {
  'version-vanilla.jpg': (r) =>
    sky('#5d9bea', '#bfe3ff') +
    rect(128, 12, 8, 8, '#fff6c8') +
    clouds(r, 9, '#ffffff', 40) +
    ridge(r, { base: 58, amp: 4, body: '#7aa4c8', top: '#8fb6d6' }) +
    ridge(r, { base: 66, amp: 4, body: '#4f8a3a', top: '#6cbd45', trees: 0.05, leaf: '#3f8f35' }) +
    ridge(r, { base: 76, amp: 3, body: '#7a5230', top: '#5fae3e', topRows: 2, trees: 0.04, leaf: '#2f7a2c' }),
  'zorv-bg.jpg': (r) =>
    sky('#1d1230', '#ff9a3c') +
    rect(70, 50, 14, 14, '#ffd36b') +
    clouds(r, 7, '#ff7a4a', 45) +
    ridge(r, { base: 60, amp: 5, body: '#3a1f3a', top: '#4a2845' }) +
    ridge(r, { base: 70, amp: 4, body: '#24142a', top: '#ffb02b' }) +
    ridge(r, { base: 80, amp: 3, body: '#140c18', top: '#2a1a2e', trees: 0.05, trunk: '#140c18', leaf: '#1a101e' }),
  'news/panorama.jpg': (r) =>
    sky('#10233a', '#3fa3a8') +
    clouds(r, 6, '#5fc4c0', 30) +
    ridge(r, { base: 48, amp: 10, body: '#2d4a5e', top: '#e8f4f8', topRows: 2 }) +
    ridge(r, { base: 66, amp: 5, body: '#1f3a40', top: '#2f6b4f', trees: 0.07, leaf: '#1f5a3c' }) +
    ridge(r, { base: 80, amp: 2, body: '#12242a', top: '#1c4a36' }),
  'pano-sky.webp': (r) => sky('#2a5fb8', '#f2c58c') + rect(30, 20, 10, 10, '#fff1c2') + clouds(r, 14, '#fbeee0', 60),
  'pano-hills.webp': (r) =>
    ridge(r, { base: 62, amp: 6, body: '#5b8a4a', top: '#79b455', trees: 0.06, leaf: '#3f7f35' }) +
    ridge(r, { base: 74, amp: 4, body: '#6b4a2c', top: '#4e9a3a', topRows: 2, trees: 0.05, leaf: '#2f6f2c' }),
  'pano-float.webp': (r) => island(r, 34, 30, 8) + island(r, 96, 18, 10) + island(r, 132, 44, 6) + island(r, 64, 56, 5),
};

export default async function generate(folder) {
  let seed = 11;
  for (const [path, draw] of Object.entries(PICTURES)) {
    const picture = sharp(Buffer.from(svg(draw(random(seed++)))));
    const data = path.endsWith('.webp') ? picture.webp({ quality: 88 }) : picture.jpeg({ quality: 86 });
    await save(folder, path, await data.toBuffer());
  }
}
