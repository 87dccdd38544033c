// Runs the benchmarks (bench/cases/<name>.js), each beside its reference in the same run, and prints the ratios.
// A case's default export takes { build } (the optimised Linux build folder) and resolves to rows:
//   { name, value, reference, unit, limit, note }  — `limit` is the largest acceptable value / reference.
// A case takes both sides of a row in turns, several times, through bench/turns.js (bench/programs/turns.h for the
// sides that one program times itself), so that no single slow moment decides a ratio.
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { removeFreshFolders } from '../tests/e2e/kit/launcher.js';

const here = import.meta.dirname;
const build = process.env.MIRN_BENCH_BUILD ?? join(here, '..', 'build', 'linux');
const available = readdirSync(join(here, 'cases'))
  .filter((file) => file.endsWith('.js'))
  .map((file) => file.replace(/\.js$/, ''))
  .sort();
const wanted = process.argv.slice(2);
const unknown = wanted.filter((name) => !available.includes(name));
if (unknown.length) {
  console.error(`unknown benchmark ${unknown.join(', ')}; there are: ${available.join(', ')}`);
  process.exit(2);
}

const format = (value, unit) => `${Number(value.toPrecision(4))} ${unit}`;
let over = 0;
for (const name of wanted.length ? wanted : available) {
  const { default: measure } = await import(join(here, 'cases', `${name}.js`));
  console.log(`\n${name}`);
  for (const row of await measure({ build })) {
    const ratio = row.value / row.reference;
    const verdict =
      row.limit === undefined
        ? ''
        : ratio <= row.limit
          ? `  (limit ${row.limit}: within)`
          : `  (limit ${row.limit}: OVER)`;
    if (verdict.includes('OVER')) over++;
    console.log(
      `  ${row.name.padEnd(44)} ${format(row.value, row.unit).padStart(12)}  vs ${format(row.reference, row.unit).padStart(12)}` +
        `  ratio ${ratio.toFixed(2)}${verdict}${row.note ? `  ${row.note}` : ''}`,
    );
  }
  // The cases' data folders, some with a game jar of megabytes.
  removeFreshFolders();
}
process.exit(over ? 1 : 0);
