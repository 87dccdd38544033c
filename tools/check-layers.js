// Holds the includes of src/ to the order of the layers in CMakeLists.txt: a folder uses only the folders before it.
// Also keeps operating-system headers and conditionals inside src/platform.
import { readFileSync } from 'node:fs';
import { readdir } from 'node:fs/promises';
import { join, relative } from 'node:path';

const root = join(import.meta.dirname, '..');
const layers = [...readFileSync(join(root, 'CMakeLists.txt'), 'utf8').matchAll(/^add_layer\((\w+)/gm)].map((m) => m[1]);
const rank = new Map(layers.map((name, index) => [name, index]));
const systemOnly =
  /#\s*if(def)?\s*.*_WIN32|#\s*include\s*<(windows\.h|unistd\.h|gtk\/gtk\.h|sys\/[\w/]+\.h|pthread\.h)>/;

const problems = [];
const entries = await readdir(join(root, 'src'), { recursive: true, withFileTypes: true });
for (const entry of entries) {
  if (!entry.isFile() || !/\.(cpp|h)$/.test(entry.name)) continue;
  const file = join(entry.parentPath, entry.name);
  const path = relative(join(root, 'src'), file);
  const layer = path.includes('/') ? path.split('/')[0] : null;
  const lines = readFileSync(file, 'utf8').split('\n');
  lines.forEach((line, index) => {
    const where = `src/${path}:${index + 1}`;
    if (layer !== 'platform' && systemOnly.test(line))
      problems.push(`${where}: operating-system code outside src/platform`);
    const included = /^#\s*include\s*"(\w+)\//.exec(line)?.[1];
    if (!included || layer === null || !rank.has(layer)) return;
    if (!rank.has(included)) problems.push(`${where}: "${included}" is no layer`);
    else if (rank.get(included) > rank.get(layer))
      problems.push(`${where}: ${layer} may not use ${included}, which stands above it`);
  });
}

if (problems.length) {
  console.error(problems.join('\n'));
  process.exit(1);
}
