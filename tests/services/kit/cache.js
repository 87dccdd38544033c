import { existsSync, mkdirSync, mkdtempSync, renameSync, rmSync } from 'node:fs';
import { tmpdir, userInfo } from 'node:os';
import { join } from 'node:path';
import { sha1 } from './content.js';

const root = join(tmpdir(), `mirn-stand-ins-${userInfo().username}`);

/** Runs `make` on first use of each key (the first argument, if any) and keeps the result. */
export function once(make) {
  const results = new Map();
  return (key) => {
    if (!results.has(key)) results.set(key, make(key));
    return results.get(key);
  };
}

/**
 * The path of a folder that `fill(folder)` filled, shared by all test processes.
 * `inputs` (texts or buffers) must hold everything that the content depends on.
 */
export async function cachedFolder(name, inputs, fill) {
  const folder = join(root, `${name}-${sha1(inputs.map(sha1).join())}`);
  if (existsSync(folder)) return folder;
  mkdirSync(root, { recursive: true, mode: 0o700 });
  const draft = mkdtempSync(`${folder}.`);
  try {
    await fill(draft);
    renameSync(draft, folder);
  } catch (error) {
    rmSync(draft, { recursive: true, force: true });
    const anotherProcessWon = existsSync(folder);
    if (!anotherProcessWon) throw error;
  }
  return folder;
}
