// Writes the community's capes: each a 64 x 32 cape texture in the game's layout and a flat preview of its outer
// side, painted from a pattern and three colours. The beta cape moves: 24 frames of each.
import { save } from '../kit/files.js';
import { encodePng } from '../kit/png.js';

// id: pattern, then the base, second and light colour.
const CAPES = {
  aurora: ['bands', 0x0b1e3a, 0x1fd1a0, 0x9d7bff],
  beta: ['scan', 0x101418, 0x2ee6a8, 0xeafff6],
  circuit: ['circuit', 0x0d2a24, 0x19c37d, 0xb8ffdf],
  crystal: ['diamonds', 0x2a5d8f, 0x7fd8ff, 0xe9fbff],
  deep_dark: ['veins', 0x071417, 0x0f4c4f, 0x3fe0d0],
  elderwood: ['rings', 0x4a2f1a, 0x6d4c2e, 0x9ccf5a],
  emerald: ['diamonds', 0x0b4d2c, 0x18a558, 0x9dffc4],
  ender: ['stars', 0x0c0716, 0x3a1d5c, 0xc18cff],
  flame: ['flames', 0x3a0a00, 0xe2541a, 0xffd25a],
  frost: ['flakes', 0x3d6fa3, 0xa8d8ff, 0xffffff],
  galaxy: ['stars', 0x090a24, 0x37206e, 0xfff3c4],
  glacier: ['bands', 0xcfeaff, 0x7fb9e6, 0xffffff],
  hellfire: ['flames', 0x1a0000, 0x9e1010, 0xff8a30],
  inferno: ['flames', 0x2a0c00, 0xff6a00, 0xfff08a],
  mainframe: ['circuit', 0x0b0f1a, 0x2a6df2, 0x9fd0ff],
  nebula: ['clouds', 0x150a2a, 0xb04fd6, 0x5fd4ff],
  obsidian: ['veins', 0x0e0b14, 0x2b2140, 0x8c5cf7],
  ocean: ['waves', 0x06315a, 0x1279b8, 0x8fe3ff],
  royal: ['chevrons', 0x3b1060, 0xd4af37, 0xfff1b0],
  sakura: ['petals', 0xf7c6d9, 0xe07aa5, 0xffffff],
  seraph: ['rays', 0xf8f4e3, 0xf2c94c, 0xffffff],
  thunder: ['bolt', 0x1c2233, 0x3d4b70, 0xffe45c],
  zorv_rift: ['rift', 0x12051f, 0x7b3fe4, 0xe3c8ff],
};

const channels = (value) => [(value >> 16) & 255, (value >> 8) & 255, value & 255];
const mix = (a, b, t) => channels(a).map((c, i) => Math.round(c + (channels(b)[i] - c) * t));

// A small fixed noise, so that each build paints the same pixels.
const noise = (x, y, seed) => {
  let n = (x * 374761393 + y * 668265263 + seed * 2147483647) | 0;
  n = Math.imul(n ^ (n >>> 13), 1274126177);
  return ((n ^ (n >>> 16)) >>> 0) / 4294967296;
};

/** The colour of one pixel of the outer side (10 × 16), at animation step `frame`. */
function paint([pattern, base, second, light], x, y, frame, seed) {
  const r = noise(x, y, seed);
  const shade = (value, t) => mix(base, value, t);
  switch (pattern) {
    case 'bands':
      return shade(second, 0.5 + 0.5 * Math.sin(y * 0.6 + x * 0.35)).map((c, i) =>
        Math.sin(y * 0.3 - x * 0.5) > 0.6 ? channels(light)[i] : c,
      );
    case 'scan': {
      const line = (y + (frame * 16) / 24) % 16;
      return Math.abs(line - 8) < 1 ? channels(light) : shade(second, (x + y) % 4 === 0 ? 0.45 : 0.12);
    }
    case 'circuit':
      return x % 4 === 1 || y % 5 === 2 ? (r > 0.85 ? channels(light) : channels(second)) : channels(base);
    case 'diamonds':
      return Math.abs(((x + 0.5) % 5) - 2.5) + Math.abs((y % 6) - 3) < 2.5
        ? shade(light, 0.4 + r * 0.4)
        : shade(second, 0.35);
    case 'veins':
      return Math.abs(Math.sin(x * 0.9 + Math.sin(y * 0.7) * 2)) < 0.18 ? channels(light) : shade(second, r * 0.4);
    case 'rings':
      return Math.round(Math.hypot(x - 4.5, y - 8) * 0.9) % 2
        ? channels(second)
        : y > 12 && r > 0.5
          ? channels(light)
          : channels(base);
    case 'stars':
      return r > 0.93 ? channels(light) : shade(second, 0.25 + 0.3 * Math.sin(x * 0.4 + y * 0.25));
    case 'flames':
      return shade(y > 16 - (5 + 6 * noise(x, 0, seed)) ? light : second, Math.min(1, (y / 16) * 1.2));
    case 'flakes':
      return (x % 4 === 2 && y % 4 === 1) || (x % 4 === 0 && y % 4 === 3) ? channels(light) : shade(second, y / 20);
    case 'clouds':
      return shade(r > 0.5 ? second : light, 0.3 + 0.3 * Math.sin(x * 0.8) * Math.cos(y * 0.5));
    case 'waves':
      return Math.sin(x * 0.8 + y * 0.9) > 0.7 ? channels(light) : shade(second, y / 16);
    case 'chevrons':
      return (y + Math.abs(x - 4.5)) % 5 < 1.2
        ? channels(second)
        : y === 0 || x === 0 || x === 9
          ? channels(light)
          : channels(base);
    case 'petals':
      return r > 0.86 ? channels(second) : r > 0.8 ? channels(light) : channels(base);
    case 'rays':
      return Math.abs(Math.atan2(y - 2, x - 4.5) * 4) % 1 < 0.3 ? channels(second) : channels(base);
    case 'bolt':
      return Math.abs(x - (3 + ((y * 3) % 7) * 0.6)) < 1 ? channels(light) : shade(second, r * 0.5);
    default:
      return Math.abs(x - 4.5 - Math.sin(y * 0.8) * 1.5) < 1 + y / 12 ? channels(light) : shade(second, r * 0.5);
  }
}

function texture(cape, frame, seed) {
  const pixels = new Uint8Array(64 * 32 * 4);
  const put = (x, y, rgb) => pixels.set([...rgb, 255], (y * 64 + x) * 4);
  const edge = mix(cape[1], 0x000000, 0.35);
  for (let y = 0; y < 16; y++) {
    for (let x = 0; x < 10; x++) {
      put(12 + x, 1 + y, paint(cape, x, y, frame, seed)); // outer side, seen from behind
      put(1 + x, 1 + y, mix(cape[1], cape[2], 0.15)); // inner side
    }
    put(0, 1 + y, edge);
    put(11, 1 + y, edge);
  }
  for (let x = 0; x < 10; x++) {
    put(1 + x, 0, edge);
    put(11 + x, 0, edge);
  }
  return pixels;
}

/** The outer side alone, four times as large. */
function preview(cape, frame, seed) {
  const pixels = new Uint8Array(40 * 64 * 4);
  for (let y = 0; y < 64; y++) {
    for (let x = 0; x < 40; x++)
      pixels.set([...paint(cape, Math.floor(x / 4), Math.floor(y / 4), frame, seed), 255], (y * 40 + x) * 4);
  }
  return pixels;
}

export const CAPE_IDS = Object.keys(CAPES);

export default async function generate(folder) {
  for (const [index, [id, cape]] of Object.entries(CAPES).entries()) {
    await save(folder, `quarlix-capes/${id}.png`, encodePng(64, 32, texture(cape, 0, index)));
    await save(folder, `quarlix-capes-preview/${id}.png`, encodePng(40, 64, preview(cape, 0, index)));
  }
  const beta = CAPES.beta;
  for (let frame = 0; frame < 24; frame++) {
    const name = `frame_${String(frame).padStart(2, '0')}.png`;
    await save(folder, `quarlix-capes-animation/beta/${name}`, encodePng(64, 32, texture(beta, frame, 1)));
    await save(folder, `quarlix-capes-preview/beta/${name}`, encodePng(40, 64, preview(beta, frame, 1)));
  }
}
