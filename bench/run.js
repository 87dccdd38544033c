// Runs the benchmarks (bench/cases/<name>.js), each beside its reference in the same run, and prints the ratios.
// A case's default export takes { build } (the optimised Linux build folder) and resolves to rows:
//   { name, value, reference, unit, limit, note }  — `limit` is the largest acceptable value / reference.
// A row that could not be measured gives `unmeasured` (the reason) in place of its figures. The run goes on past it,
// and past a case that throws; it fails when a ratio passes its limit or a row with a limit has no figure.
// MIRN_BENCH_CASES names another folder of cases, as the runner's own test does.
// A case takes both sides of a row in turns, several times, through bench/turns.js (bench/programs/turns.h for the
// sides that one program times itself), so that no single slow moment decides a ratio.
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { removeFreshFolders } from '../tests/e2e/kit/launcher.js';

const here = import.meta.dirname;
const build = process.env.MIRN_BENCH_BUILD ?? join(here, '..', 'build', 'linux');
const cases = process.env.MIRN_BENCH_CASES ?? join(here, 'cases');
const available = readdirSync(cases)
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
const failed = [];
let within = 0;
let unlimited = 0;
let unlimitedUnmeasured = 0;

function report(name, row) {
  const limit = row.limit === undefined ? '' : `  (limit ${row.limit}: `;
  if (row.unmeasured !== undefined) {
    if (row.limit === undefined) unlimitedUnmeasured++;
    else failed.push(`${name}: ${row.name}: not measured`);
    console.log(`  ${row.name.padEnd(44)} not measured: ${row.unmeasured}${limit && `${limit}NOT MEASURED)`}`);
    return;
  }
  const ratio = row.value / row.reference;
  let verdict = '';
  if (row.limit === undefined) unlimited++;
  else if (ratio <= row.limit) {
    within++;
    verdict = `${limit}within)`;
  } else {
    failed.push(`${name}: ${row.name}: ratio ${ratio.toFixed(2)} over ${row.limit}`);
    verdict = `${limit}OVER)`;
  }
  console.log(
    `  ${row.name.padEnd(44)} ${format(row.value, row.unit).padStart(12)}  vs ${format(row.reference, row.unit).padStart(12)}` +
      `  ratio ${ratio.toFixed(2)}${verdict}${row.note ? `  ${row.note}` : ''}`,
  );
}

for (const name of wanted.length ? wanted : available) {
  console.log(`\n${name}`);
  try {
    const { default: measure } = await import(join(cases, `${name}.js`));
    for (const row of await measure({ build })) report(name, row);
  } catch (error) {
    // Every case has rows with a limit, and none of them has a figure now.
    console.log(`  not measured: ${error?.message ?? error}`);
    console.error(error);
    failed.push(`${name}: not measured: ${error?.message ?? error}`);
  }
  // The cases' data folders, some with a game jar of megabytes.
  removeFreshFolders();
}

console.log(
  `\nrows within their limits: ${within}; failed: ${failed.length}; ` +
    `without a limit: ${unlimited} measured, ${unlimitedUnmeasured} not measured`,
);
for (const line of failed) console.log(`  failed: ${line}`);
process.exit(failed.length ? 1 : 0);
