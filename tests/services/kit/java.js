import { execFile } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { cachedFolder } from './cache.js';
import { readTree } from './content.js';

/** Compiles `{ 'a/B.java': source }` into jar entries, `{ 'a/B.class': bytes }`. */
export async function compileJava(sources) {
  const folder = await cachedFolder('classes', Object.entries(sources).flat(), async (draft) => {
    for (const [path, source] of Object.entries(sources)) {
      mkdirSync(dirname(join(draft, path)), { recursive: true });
      writeFileSync(join(draft, path), source);
    }
    await promisify(execFile)('javac', ['-encoding', 'UTF-8', '-d', 'out', ...Object.keys(sources)], { cwd: draft });
  });
  return readTree(join(folder, 'out'));
}
