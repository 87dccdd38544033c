// Draws the console rail's banners: pixel landscapes in each banner's colours with a motif of its own. The texts
// are the page's, laid over them, so the images carry none.
import sharp from 'sharp';
import { save } from '../kit/files.js';

const WIDTH = 900;
const HEIGHT = 750;
const CELL = 30; // One "pixel" of the scene.

// A small deterministic random source, so that a rebuild draws the same picture.
function random(seed) {
  let state = seed;
  return () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
}

const cell = (x, y, fill, w = 1, h = 1) =>
  `<rect x="${x * CELL}" y="${y * CELL}" width="${w * CELL}" height="${h * CELL}" fill="${fill}"/>`;

function landscape({ sky, skyLow, hill, hillDark, star }, seed) {
  const next = random(seed);
  const columns = WIDTH / CELL;
  const rows = HEIGHT / CELL;
  const parts = [
    `<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="${sky}"/><stop offset="1" stop-color="${skyLow}"/></linearGradient></defs>`,
    `<rect width="${WIDTH}" height="${HEIGHT}" fill="url(#sky)"/>`,
  ];
  for (let i = 0; i < 26; i++) parts.push(cell(Math.floor(next() * columns), Math.floor(next() * rows * 0.5), star));
  let height = 7 + Math.floor(next() * 3);
  for (let x = 0; x < columns; x++) {
    height = Math.max(5, Math.min(11, height + Math.floor(next() * 3) - 1));
    parts.push(cell(x, rows - height, hill, 1, height));
    parts.push(cell(x, rows - height + 1 + Math.floor(next() * 2), hillDark, 1, height));
  }
  return parts;
}

// The Mirn mark's M, as in the brand art, on a 10 x 9 grid.
const M = [
  'gg......gg',
  'ggg....ggg',
  'gggg..gggg',
  'gg.gggg.gg',
  'gg..gg..gg',
  'gg......gg',
  'gg......gg',
  'dd......dd',
  'dd......dd',
];

function pixels(rows, x0, y0, ink) {
  const parts = [];
  rows.forEach((row, y) => {
    [...row].forEach((c, x) => {
      if (ink[c]) parts.push(cell(x0 + x, y0 + y, ink[c]));
    });
  });
  return parts;
}

const CAPE = [
  'llllllllll',
  '.gggggggg.',
  '.gggggggg.',
  '.ggdggggg.',
  'gggdgggggg',
  'gggdgggdgg',
  'ggggggggdg',
  'gggggggggg',
  'gg.gg.gg.g',
];
const LENS = ['..gggg..', '.g....g.', 'g..ll..g', 'g.l....g', 'g......g', '.g....g.', '..ggggdd', '......dd'];
const PEOPLE = [
  '.gg...ll...gg.',
  '.gg...ll...gg.',
  'gggg.llll.gggg',
  'gggg.llll.gggg',
  '.gg...ll...gg.',
  '.gg...ll...gg.',
];

const BANNERS = {
  'ads/ad-quarlix-x-mirn.png': {
    colours: { sky: '#1b1030', skyLow: '#4a2270', hill: '#2e1a48', hillDark: '#21123a', star: '#ffe7a8' },
    motif: () => pixels(M, 10, 4, { g: '#ffb02b', d: '#de8007' }),
  },
  'ads/ad-tesmoor-x-mirn.png': {
    colours: { sky: '#0c1f17', skyLow: '#1d5a3a', hill: '#133a27', hillDark: '#0d2a1c', star: '#c6f5d5' },
    motif: () => pixels(M, 10, 4, { g: '#3fd26a', d: '#1f9a45' }),
  },
  'ads/ad-cosmetics.png': {
    colours: { sky: '#2a0f1c', skyLow: '#6a1f3d', hill: '#3d1426', hillDark: '#2c0e1c', star: '#ffd1e1' },
    motif: () => pixels(CAPE, 10, 4, { g: '#ff7a9c', d: '#b83a60', l: '#ffd1e1' }),
  },
  'ads/ad-modules.png': {
    colours: { sky: '#0d1a2e', skyLow: '#1f4470', hill: '#132a48', hillDark: '#0d1f38', star: '#cfe4ff' },
    motif: () => pixels(LENS, 11, 4, { g: '#7ab8ff', l: '#e6f1ff', d: '#4a7fc0' }),
  },
  'ads/ad-community.png': {
    colours: { sky: '#251a08', skyLow: '#6a4a12', hill: '#3c2a0c', hillDark: '#2c1f08', star: '#fff0c2' },
    motif: () => pixels(PEOPLE, 8, 6, { g: '#ffc509', l: '#ffe7a8' }),
  },
};

export default async function generate(folder) {
  for (const [index, [path, { colours, motif }]] of Object.entries(BANNERS).entries()) {
    const parts = [...landscape(colours, 108 + 101 * index), ...motif()];
    const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${WIDTH}" height="${HEIGHT}" shape-rendering="crispEdges">${parts.join('')}</svg>`;
    await save(folder, path, await sharp(Buffer.from(svg)).png().toBuffer());
  }
}
