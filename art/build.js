// Runs every generator (art/<name>/generate.js) whose sources changed and reports where its files lie.
// A generator's default export takes the folder to fill; the paths it writes there are the paths the page asks for.
import { createHash } from 'node:crypto';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, readdir, readFile, rename, rm } from 'node:fs/promises';
import { homedir } from 'node:os';
import { join, relative } from 'node:path';

const root = import.meta.dirname;
const cache = join(process.env.XDG_CACHE_HOME || join(homedir(), '.cache'), 'mirn', 'art');

export async function filesBelow(folder) {
  const entries = await readdir(folder, { recursive: true, withFileTypes: true });
  return entries
    .filter((entry) => entry.isFile())
    .map((entry) => join(entry.parentPath, entry.name))
    .sort();
}

async function digestOfSources(name) {
  const hash = createHash('sha256');
  for (const file of [...(await filesBelow(join(root, 'kit'))), ...(await filesBelow(join(root, name)))]) {
    hash.update(relative(root, file)).update(await readFile(file));
  }
  return hash.digest('hex').slice(0, 16);
}

async function generate(name) {
  const folder = join(cache, `${name}-${await digestOfSources(name)}`);
  if (existsSync(folder)) return folder;

  await mkdir(cache, { recursive: true });
  const draft = await mkdtemp(`${folder}.`);
  try {
    const generator = await import(join(root, name, 'generate.js'));
    await generator.default(draft);
    await rename(draft, folder);
  } catch (error) {
    await rm(draft, { recursive: true, force: true });
    // Another build may have finished the same folder first.
    if (!existsSync(folder)) throw error;
  }
  return folder;
}

/** Resolves to `{generator name: folder of its files}`. */
export async function buildArt() {
  const names = (await readdir(root)).filter((name) => existsSync(join(root, name, 'generate.js')));
  return Object.fromEntries(await Promise.all(names.map(async (name) => [name, await generate(name)])));
}
