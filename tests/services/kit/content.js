import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { unzipSync, zipSync } from 'fflate';

const hexDigest = (algorithm) => (data) => createHash(algorithm).update(data).digest('hex');
export const sha1 = hexDigest('sha1');
export const sha256 = hexDigest('sha256');
export const sha512 = hexDigest('sha512');

/** Bytes stay as they are, a text becomes UTF-8, anything else JSON. */
export function toBytes(value) {
  if (value instanceof Uint8Array || typeof value === 'string') return Buffer.from(value);
  return Buffer.from(JSON.stringify(value));
}

/** A zip of `{ path: content }`. The same entries always give the same bytes. */
export function zip(entries) {
  const files = Object.entries(entries).map(([path, content]) => [
    path,
    [toBytes(content), { level: path.endsWith('.png') ? 0 : 6 }],
  ]);
  return Buffer.from(zipSync(Object.fromEntries(files), { mtime: new Date(2020, 0, 1) }));
}

export function unzip(bytes) {
  return Object.fromEntries(Object.entries(unzipSync(bytes)).map(([path, data]) => [path, Buffer.from(data)]));
}

export function jar(entries, { mainClass } = {}) {
  const manifest = `Manifest-Version: 1.0\n${mainClass ? `Main-Class: ${mainClass}\n` : ''}`;
  return zip({ 'META-INF/MANIFEST.MF': manifest, ...entries });
}

/** The files below a folder as `{ path: bytes }`. */
export function readTree(folder) {
  const paths = readdirSync(folder, { recursive: true }).sort();
  const files = paths.filter((path) => statSync(join(folder, path)).isFile());
  return Object.fromEntries(files.map((path) => [path, readFileSync(join(folder, path))]));
}

/** A promise of a PNG whose pixels are `paint(x, y)`: [red, green, blue] or [red, green, blue, alpha]. */
export async function png(width, height, paint) {
  const { default: sharp } = await import('sharp');
  const pixels = Buffer.alloc(width * height * 4, 255);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) pixels.set(paint(x, y), (y * width + x) * 4);
  }
  return sharp(pixels, { raw: { width, height, channels: 4 } })
    .png()
    .toBuffer();
}
