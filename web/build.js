// Bundles the front end and packs it, with the generated art, into <folder>/files.pack for the executable to embed.
import { cp, mkdir, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { join, relative } from 'node:path';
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

/** Each script and style sheet directly in web/ is an entry; `import()` splits off a chunk. */
async function bundle() {
  const entries = (await readdir(web)).filter((name) => /\.(js|css)$/.test(name) && name !== 'build.js');
  const { outputFiles } = await build({
    entryPoints: entries.map((name) => join(web, name)),
    outdir: web,
    write: false,
    bundle: true,
    splitting: true,
    format: 'esm',
    minify: true,
    charset: 'utf8',
    target: ['chrome110', 'safari17'],
    loader: { '.svg': 'text', '.woff2': 'file' },
    external: ['/*'],
    chunkNames: 'chunks/[name]-[hash]',
    assetNames: 'fonts/[name]',
    logLevel: 'warning',
  });
  return outputFiles.map((file) => [relative(web, file.path), file.contents]);
}

async function readFolder(folder) {
  const files = await filesBelow(folder);
  return Promise.all(files.map(async (file) => [relative(folder, file), await readFile(file)]));
}

async function readPlainFiles() {
  const documents = (await readdir(web)).filter((name) => /\.(html|json)$/.test(name));
  const sources = [...documents.map((name) => [name, join(web, name)]), ...Object.entries(COPIES)];
  return Promise.all(sources.map(async ([path, source]) => [path, await readFile(source)]));
}

/** The layout that src/server/embedded_files.cpp reads. */
function pack(files) {
  const pieces = files
    .map(([path, data]) => [Buffer.from(path), data])
    .sort(([a], [b]) => Buffer.compare(a, b))
    .flat();
  const table = [files.length];
  let offset = 4 * (1 + 2 * pieces.length);
  for (const piece of pieces) {
    table.push(offset, piece.length);
    offset += piece.length;
  }
  return Buffer.concat([Buffer.from(Uint32Array.from(table).buffer), ...pieces]);
}

const output = process.argv[2];
const [art, bundled, plain] = await Promise.all([buildArt(), bundle(), readPlainFiles()]);
const generated = await Promise.all(Object.values(art).map(readFolder));

await mkdir(output, { recursive: true });
await rm(join(output, 'brand'), { recursive: true, force: true });
// The Windows resources take the program's icon from here.
if (art.brand) await cp(join(art.brand, 'brand'), join(output, 'brand'), { recursive: true });
await writeFile(join(output, 'files.pack'), pack([...bundled, ...plain, ...generated.flat()]));
