// Bundles the front end and packs it, with the generated art, into <folder>/files.pack for the executable to embed.
import { createHash } from 'node:crypto';
import { cp, mkdir, readdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { extname, join, relative } from 'node:path';
import { build } from 'esbuild';
import { buildArt, filesBelow } from '../art/build.js';

const web = import.meta.dirname;
const modules = join(web, '..', 'node_modules');

/** Files that are served as they stand: path in the pack, then where it comes from. */
const COPIES = {
  'licenses/three.txt': join(modules, 'three/LICENSE'),
  'licenses/skinview3d.txt': join(modules, 'skinview3d/LICENSE'),
  'licenses/lucide.txt': join(modules, 'lucide-static/LICENSE'),
  'licenses/silkscreen.txt': join(modules, '@fontsource/silkscreen/LICENSE'),
  'licenses/noto-sans.txt': join(modules, '@fontsource/noto-sans/LICENSE'),
};

/** Content types by lower-case extension; anything else is application/octet-stream. */
const CONTENT_TYPES = {
  html: 'text/html',
  js: 'text/javascript',
  mjs: 'text/javascript',
  css: 'text/css',
  json: 'application/json',
  txt: 'text/plain',
  md: 'text/markdown',
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  webp: 'image/webp',
  svg: 'image/svg+xml',
  ico: 'image/x-icon',
  ogg: 'audio/ogg',
  mp3: 'audio/mpeg',
  wav: 'audio/wav',
  mp4: 'video/mp4',
  webm: 'video/webm',
  ttf: 'font/ttf',
  otf: 'font/otf',
  woff: 'font/woff',
  woff2: 'font/woff2',
  wasm: 'application/wasm',
};

function contentType(path) {
  const type = CONTENT_TYPES[extname(path).slice(1).toLowerCase()] ?? 'application/octet-stream';
  const textual = type.startsWith('text/') || type === 'application/json' || type === 'application/javascript';
  return textual ? `${type}; charset=utf-8` : type;
}

/** Whole Unix seconds, or null where the file system keeps no such time (it then reports 0). */
async function timesOf(source) {
  if (!source) return { modified: null, created: null };
  const info = await stat(source);
  const seconds = (ms) => (ms > 0 ? Math.floor(ms / 1000) : null);
  return { modified: seconds(info.mtimeMs), created: seconds(info.birthtimeMs) };
}

// Addresses that begin with "/" name files of the pack itself (art, brand, the UI state script): they stay as written.
const packAddresses = {
  name: 'pack-addresses',
  setup(build) {
    build.onResolve({ filter: /^\// }, (args) => (args.importer ? { path: args.path, external: true } : undefined));
  },
};

const COMMON = {
  outdir: web,
  write: false,
  bundle: true,
  minify: true,
  charset: 'utf8',
  target: ['chrome110', 'safari17'],
  loader: { '.svg': 'text', '.woff2': 'file', '.woff': 'file' },
  plugins: [packAddresses],
  assetNames: 'fonts/[name]',
  logLevel: 'warning',
};

// Scripts of the document head run before the body is parsed, so they are classic scripts of their own.
const CLASSIC = new Set(['head.js']);

/** Each script and style sheet directly in web/ is an entry; `import()` splits off a chunk. */
async function bundle() {
  const entries = (await readdir(web)).filter((name) => /\.(js|css)$/.test(name) && name !== 'build.js');
  const [modules, classic] = await Promise.all([
    build({
      ...COMMON,
      entryPoints: entries.filter((name) => !CLASSIC.has(name)).map((name) => join(web, name)),
      splitting: true,
      format: 'esm',
      chunkNames: 'chunks/[name]-[hash]',
    }),
    build({
      ...COMMON,
      entryPoints: entries.filter((name) => CLASSIC.has(name)).map((name) => join(web, name)),
      format: 'iife',
    }),
  ]);
  // A bundle carries the times of its entry file; chunks and assets have no one source.
  const seen = new Set();
  return [...modules.outputFiles, ...classic.outputFiles]
    .filter((file) => !seen.has(file.path) && seen.add(file.path))
    .map((file) => {
      const path = relative(web, file.path);
      return [path, file.contents, entries.includes(path) ? join(web, path) : null];
    });
}

async function readFolder(folder) {
  const files = await filesBelow(folder);
  return Promise.all(files.map(async (file) => [relative(folder, file), await readFile(file), file]));
}

async function readPlainFiles() {
  const documents = (await readdir(web)).filter((name) => /\.(html|json)$/.test(name));
  const sources = [...documents.map((name) => [name, join(web, name)]), ...Object.entries(COPIES)];
  return Promise.all(sources.map(async ([path, source]) => [path, await readFile(source), source]));
}

const ENTRY_WORDS = 11; // path, data and type as (offset, length), which times are known, modified and created
const DIGEST_BYTES = 32;

/**
 * The layout that src/server/embedded_files.cpp reads, in little-endian 32-bit words: the number of files, then per
 * file, sorted by path, its entry words and the SHA-256 of its data; then the texts and the data.
 */
async function pack(files) {
  const records = await Promise.all(
    files.map(async ([path, data, source]) => ({ path: Buffer.from(path), data, ...(await timesOf(source)) })),
  );
  records.sort((a, b) => Buffer.compare(a.path, b.path));

  const types = new Map();
  const pieces = [];
  let offset = 4 + records.length * (4 * ENTRY_WORDS + DIGEST_BYTES);
  const place = (bytes) => {
    pieces.push(bytes);
    offset += bytes.length;
    return [offset - bytes.length, bytes.length];
  };
  const head = Buffer.alloc(offset);
  head.writeUInt32LE(records.length, 0);
  records.forEach((record, index) => {
    const type = contentType(record.path.toString());
    if (!types.has(type)) types.set(type, place(Buffer.from(type)));
    const words = [...place(record.path), ...place(record.data), ...types.get(type)];
    words.push((record.modified === null ? 0 : 1) | (record.created === null ? 0 : 2));
    for (const time of [record.modified ?? 0, record.created ?? 0])
      words.push(time % 2 ** 32, Math.floor(time / 2 ** 32));
    const at = 4 + index * (4 * ENTRY_WORDS + DIGEST_BYTES);
    for (const [position, word] of words.entries()) head.writeUInt32LE(word, at + 4 * position);
    createHash('sha256')
      .update(record.data)
      .digest()
      .copy(head, at + 4 * ENTRY_WORDS);
  });
  return Buffer.concat([head, ...pieces]);
}

const output = process.argv[2];
const [art, bundled, plain] = await Promise.all([buildArt(), bundle(), readPlainFiles()]);
const generated = await Promise.all(Object.values(art).map(readFolder));

await mkdir(output, { recursive: true });
await rm(join(output, 'brand'), { recursive: true, force: true });
// The Windows resources take the program's icon from here.
if (art.brand) await cp(join(art.brand, 'brand'), join(output, 'brand'), { recursive: true });
await writeFile(join(output, 'files.pack'), await pack([...bundled, ...plain, ...generated.flat()]));
