// Draws the Mirn Client mark: two peaks that meet in an M, on the launcher's dark tile, with one accent colour.
// Writes brand/mirn-mark.png for the page, PNGs of every icon size and brand/mirn-client.ico for the executable.
import sharp from 'sharp';
import { save } from '../kit/files.js';

const TILE = '#141418';
const EDGE = '#24242B';
const ACCENT = '#7C6CFF';
const ICON_SIZES = [16, 20, 24, 32, 40, 48, 64, 256];
const PNG_SIZES = [32, 64, 128, 256, 512];

/** The mark on a 100-unit canvas. Small sizes get a thicker stroke so that the peaks stay apart. */
function markSvg(size) {
  const stroke = size <= 24 ? 15 : size <= 48 ? 12.5 : 11;
  const radius = size <= 24 ? 18 : 22;
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 100 100">
  <rect x="2" y="2" width="96" height="96" rx="${radius}" fill="${TILE}" stroke="${EDGE}" stroke-width="2"/>
  <path d="M22 72 L22 32 L50 58 L78 32 L78 72" fill="none" stroke="${ACCENT}" stroke-width="${stroke}"
        stroke-linecap="round" stroke-linejoin="round"/>
  ${size >= 32 ? `<circle cx="50" cy="28" r="6" fill="${ACCENT}"/>` : ''}
</svg>`;
}

function render(size) {
  return sharp(Buffer.from(markSvg(size)), { density: 72 * Math.max(1, size / 100) }).resize(size, size);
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
}
