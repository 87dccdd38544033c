// Draws the Mirn Client mark, a gold pixel M on a pixel-edged dark tile, the wide logo and the page backdrop.
// Writes brand/mirn-mark.png for the page, PNGs of every icon size and brand/mirn-client.ico for the executable.
import sharp from 'sharp';
import { save } from '../kit/files.js';

const TILE = '#141414';
const EDGE = '#000000';
const RIM = '#323232';
const GOLD = '#FFB02B';
const GOLD_DARK = '#DE8007';
const GOLD_LIGHT = '#FFE7A8';
const ICON_SIZES = [16, 20, 24, 32, 40, 48, 64, 256];
const PNG_SIZES = [32, 64, 128, 256, 512];

// The mark on a 16-pixel grid: a pixel M whose middle dips like two peaks; 'g' gold, 'd' its shade, 'l' its light.
const MARK = [
  '................',
  '................',
  '..ll........ll..',
  '..glg......glg..',
  '..gggl....lggg..',
  '..ggggl..lgggg..',
  '..gg.ggllgg.gg..',
  '..gg..gggg..gg..',
  '..gg...gg...gg..',
  '..gg........gg..',
  '..gg........gg..',
  '..dd........dd..',
  '..dd........dd..',
  '................',
  '................',
  '................',
];
const INK = { g: GOLD, d: GOLD_DARK, l: GOLD_LIGHT };

function markPixels() {
  const cells = [];
  MARK.forEach((row, y) => {
    [...row].forEach((cell, x) => {
      if (INK[cell]) cells.push(`<rect x="${x}" y="${y + 0.5}" width="1" height="1" fill="${INK[cell]}"/>`);
    });
  });
  return cells.join('');
}

/** The mark: a pixel-edged dark tile (black edge, rim, L corners) with the gold M. */
function markSvg(size) {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 16 16" shape-rendering="crispEdges">
  <rect x="0" y="0" width="16" height="16" fill="${EDGE}"/>
  <rect x="1" y="1" width="14" height="14" fill="${RIM}"/>
  <rect x="2" y="2" width="12" height="12" fill="${TILE}"/>
  <rect x="12" y="1" width="3" height="1" fill="#4A4A4A"/><rect x="14" y="1" width="1" height="3" fill="#4A4A4A"/>
  <rect x="1" y="14" width="3" height="1" fill="#4A4A4A"/><rect x="1" y="12" width="1" height="3" fill="#4A4A4A"/>
  ${markPixels()}
</svg>`;
}

// A 5 x 7 pixel alphabet for the letters of the logos; an image cannot load the page's fonts.
const LETTERS = {
  M: ['1...1', '11.11', '1.1.1', '1.1.1', '1...1', '1...1', '1...1'],
  I: ['111', '.1.', '.1.', '.1.', '.1.', '.1.', '111'],
  R: ['1111.', '1...1', '1...1', '1111.', '1.1..', '1..1.', '1...1'],
  N: ['1...1', '11..1', '1.1.1', '1.1.1', '1..11', '1...1', '1...1'],
  C: ['.111.', '1...1', '1....', '1....', '1....', '1...1', '.111.'],
  L: ['1....', '1....', '1....', '1....', '1....', '1....', '11111'],
  E: ['11111', '1....', '1....', '1111.', '1....', '1....', '11111'],
  T: ['11111', '..1..', '..1..', '..1..', '..1..', '..1..', '..1..'],
  S: ['.1111', '1....', '1....', '.111.', '....1', '....1', '1111.'],
  O: ['.111.', '1...1', '1...1', '1...1', '1...1', '1...1', '.111.'],
};

function word(text, x, y, pixel, fill) {
  const cells = [];
  let left = x;
  for (const letter of text) {
    const rows = LETTERS[letter];
    rows.forEach((row, ry) => {
      [...row].forEach((cell, rx) => {
        if (cell === '1')
          cells.push(`<rect x="${left + rx * pixel}" y="${y + ry * pixel}" width="${pixel}" height="${pixel}"/>`);
      });
    });
    left += (rows[0].length + 1) * pixel;
  }
  return `<g fill="${fill}">${cells.join('')}</g>`;
}

/** The lockup: the M, the word MIRN and a line under it, for the boot screen and the About dialog. */
function logoSvg(accent, shade, line) {
  const cells = [];
  MARK.forEach((row, y) => {
    [...row].forEach((cell, x) => {
      const fill = cell === 'd' ? shade : cell === 'l' ? '#FFF4D6' : accent;
      if (INK[cell]) cells.push(`<rect x="${x * 4}" y="${y * 4}" width="4" height="4" fill="${fill}"/>`);
    });
  });
  return `<svg xmlns="http://www.w3.org/2000/svg" width="260" height="76" viewBox="0 0 260 76" shape-rendering="crispEdges">
  <g transform="translate(0 6)">${cells.join('')}</g>
  ${word('MIRN', 76, 14, 5, '#EFEFEF')}
  <rect x="76" y="56" width="8" height="8" fill="${accent}"/>
  ${word(line, 92, 56, 2, '#9B9B9B')}
</svg>`;
}

/** A quiet backdrop: a dark field with faint pixel hills and a few stars, drawn once for every page. */
function backdropSvg() {
  let seed = 7;
  const random = () => {
    seed = (seed * 16807) % 2147483647;
    return seed / 2147483647;
  };
  const stars = [];
  for (let i = 0; i < 70; i++) {
    const x = Math.floor(random() * 480);
    const y = Math.floor(random() * 150);
    const size = random() > 0.85 ? 2 : 1;
    stars.push(
      `<rect x="${x}" y="${y}" width="${size}" height="${size}" fill="#FFFFFF" opacity="${(0.15 + random() * 0.35).toFixed(2)}"/>`,
    );
  }
  const hills = (base, amplitude, step, colour, phase) => {
    let d = `M0 270 L0 ${base}`;
    for (let x = 0; x <= 480; x += step) {
      const y = Math.round(base - amplitude * (0.5 + 0.5 * Math.sin(x / 37 + phase) * Math.cos(x / 91 + phase)));
      d += ` L${x} ${y} L${x + step} ${y}`;
    }
    return `<path d="${d} L480 270 Z" fill="${colour}"/>`;
  };
  return `<svg xmlns="http://www.w3.org/2000/svg" width="480" height="270" viewBox="0 0 480 270" preserveAspectRatio="xMidYMax slice" shape-rendering="crispEdges">
  <rect width="480" height="270" fill="#121212"/>
  ${stars.join('')}
  ${hills(210, 40, 8, '#161616', 0.3)}
  ${hills(236, 28, 6, '#191919', 1.7)}
  ${hills(254, 16, 4, '#1C1C1C', 2.9)}
</svg>`;
}

function render(size) {
  return sharp(Buffer.from(markSvg(size)), { density: 72 }).resize(size, size, { kernel: 'nearest' });
}

/** An icon image as the old DIB form: BGRA rows bottom up, then an all-clear AND mask. */
async function dibImage(size) {
  const { data } = await render(size).ensureAlpha().raw().toBuffer({ resolveWithObject: true });
  const header = Buffer.alloc(40);
  header.writeUInt32LE(40, 0);
  header.writeInt32LE(size, 4);
  header.writeInt32LE(size * 2, 8); // colour and mask together
  header.writeUInt16LE(1, 12);
  header.writeUInt16LE(32, 14);
  header.writeUInt32LE(size * size * 4, 20);
  const pixels = Buffer.alloc(size * size * 4);
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const from = (y * size + x) * 4;
      const to = ((size - 1 - y) * size + x) * 4;
      pixels[to] = data[from + 2];
      pixels[to + 1] = data[from + 1];
      pixels[to + 2] = data[from];
      pixels[to + 3] = data[from + 3];
    }
  }
  const maskRow = Math.ceil(size / 32) * 4;
  return Buffer.concat([header, pixels, Buffer.alloc(maskRow * size)]);
}

/** PNG for 256 pixels, which Windows reads since Vista, and DIBs below it, which every reader takes. */
async function icoFile() {
  const images = await Promise.all(
    ICON_SIZES.map((size) => (size >= 256 ? render(size).png().toBuffer() : dibImage(size))),
  );
  const head = Buffer.alloc(6 + 16 * images.length);
  head.writeUInt16LE(1, 2);
  head.writeUInt16LE(images.length, 4);
  let offset = head.length;
  images.forEach((image, index) => {
    const size = ICON_SIZES[index];
    const at = 6 + 16 * index;
    head.writeUInt8(size >= 256 ? 0 : size, at);
    head.writeUInt8(size >= 256 ? 0 : size, at + 1);
    head.writeUInt16LE(1, at + 4);
    head.writeUInt16LE(32, at + 6);
    head.writeUInt32LE(image.length, at + 8);
    head.writeUInt32LE(offset, at + 12);
    offset += image.length;
  });
  return Buffer.concat([head, ...images]);
}

export default async function generate(folder) {
  await save(folder, 'brand/mirn-mark.png', await render(256).png().toBuffer());
  for (const size of PNG_SIZES) await save(folder, `brand/mirn-mark-${size}.png`, await render(size).png().toBuffer());
  await save(folder, 'brand/mirn-client.ico', await icoFile());
  await save(folder, 'brand/mirn-icon-64.png', await render(64).png().toBuffer());
  // Twice the shown size, so the pixels stay square on high-density screens too.
  const lockup = (svg) => sharp(Buffer.from(svg), { density: 144 }).png().toBuffer();
  await save(folder, 'brand/logo-wide.png', await lockup(logoSvg(GOLD, GOLD_DARK, 'CLIENT')));
  await save(folder, 'brand/logo-wide-tesmoor.png', await lockup(logoSvg('#3FD26A', '#1F9A45', 'TESMOOR')));
  await save(folder, 'art/backdrop.svg', backdropSvg());
}
