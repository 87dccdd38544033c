import { execFile } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { expect, test } from './kit/fixtures.js';
import { freshFolder } from './kit/launcher.js';

// The benchmark run over cases of its own: a row without a figure is told with its reason and the run goes on; the
// run fails for a ratio over its limit and for a row with a limit that has no figure, never for a row without one.

const within = "{ name: 'quick', value: 1, reference: 2, unit: 'ms', limit: 1 }";
const CASES = {
  'a-unlimited': `[{ name: 'scene', unmeasured: 'the page ended in every start', unit: 'ms' }, ${within}]`,
  'b-limited': "[{ name: 'recovered', unmeasured: 'the page ended in every start', unit: 'ms', limit: 2 }]",
  'c-throws': 'Promise.reject(new Error("the window has no web process"))',
  'd-over': "[{ name: 'slow', value: 3, reference: 2, unit: 'ms', limit: 1 }]",
  'e-last': `[${within}]`,
};

async function bench(project, names) {
  const folder = freshFolder('bench cases ');
  for (const [name, rows] of Object.entries(CASES)) {
    writeFileSync(join(folder, `${name}.js`), `export default async () => ${rows};\n`);
  }
  const env = { ...process.env, MIRN_BENCH_CASES: folder };
  return promisify(execFile)('node', [join(project.root, 'bench', 'run.js'), ...names], { env }).then(
    ({ stdout }) => ({ code: 0, stdout }),
    ({ code, stdout }) => ({ code, stdout }),
  );
}

test('a benchmark run goes on past rows it cannot measure and fails only for the limited ones', async ({ project }) => {
  for (const [names, code, shown] of [
    [['a-unlimited', 'e-last'], 0, /scene +not measured: the page ended in every start$/m],
    [
      ['b-limited', 'e-last'],
      1,
      /recovered +not measured: the page ended in every start {2}\(limit 2: NOT MEASURED\)$/m,
    ],
    [['c-throws', 'e-last'], 1, /^c-throws\n {2}not measured: the window has no web process$/m],
    [['d-over', 'e-last'], 1, /slow .* ratio 1\.50 {2}\(limit 1: OVER\)$/m],
  ]) {
    const { code: ended, stdout } = await bench(project, names);
    expect(ended, names[0]).toBe(code);
    expect(stdout, names[0]).toMatch(shown);
    // The case after it ran all the same.
    expect(stdout, names[0]).toMatch(/^e-last\n {2}quick .*\(limit 1: within\)$/m);
  }
});
