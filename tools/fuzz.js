// Runs the fuzz targets, at most four at once, each for a while from its committed seeds and what earlier runs
// found. With --report it writes the outcome in GoogleTest's JSON form, so that the test summary counts it.
//   node tools/fuzz.js <build folder> <seconds> [--report file] [target...]
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [build, seconds, ...rest] = process.argv.slice(2);
const reportAt = rest.indexOf('--report');
const report = reportAt >= 0 ? rest.splice(reportAt, 2)[1] : undefined;
// A report run starts from the seeds alone, so that its result does not hang on what earlier runs found.
const corpora = join(build, report ? 'corpus-fresh' : 'corpus');
if (report) rmSync(corpora, { recursive: true, force: true });
const known = readdirSync('fuzz/seeds').sort();
const targets = rest.length ? rest : known;
for (const target of targets) {
  if (!known.includes(target)) throw new Error(`no fuzz target "${target}"; there are ${known.join(', ')}`);
}

function run(target) {
  const corpus = join(corpora, target);
  const crashes = join(build, 'crashes');
  mkdirSync(corpus, { recursive: true });
  mkdirSync(crashes, { recursive: true });
  const program = join(build, `fuzz-${target}`);
  if (!existsSync(program)) return Promise.resolve({ target, ok: false, detail: `${program} is not built` });
  const args = [
    '-n',
    '10',
    program,
    `-max_total_time=${seconds}`,
    '-timeout=25',
    '-rss_limit_mb=2048',
    '-max_len=65536',
    `-artifact_prefix=${crashes}/${target}-`,
    '-print_final_stats=1',
    corpus,
    join('fuzz/seeds', target),
  ];
  return new Promise((resolve) => {
    const child = spawn('nice', args, { stdio: ['ignore', 'ignore', 'pipe'] });
    let log = '';
    child.stderr.on('data', (chunk) => {
      log = (log + chunk).slice(-20000);
    });
    child.on('close', (code) => {
      const runs = log.match(/stat::number_of_executed_units:\s*(\d+)/)?.[1] ?? '?';
      const finding = log.match(/==\d+==ERROR: .*|SUMMARY: .*|runtime error: .*|ALARM: .*|out-of-memory.*/)?.[0];
      console.log(`fuzz ${target}: ${code === 0 ? 'clean' : 'FAILED'} after ${runs} inputs in ${seconds} s`);
      if (code !== 0) console.log(log.split('\n').slice(-40).join('\n'));
      resolve({ target, ok: code === 0, detail: finding ?? `exit ${code}` });
    });
  });
}

const outcomes = [];
const queue = [...targets];
await Promise.all(
  Array.from({ length: Math.min(4, queue.length) }, async () => {
    while (queue.length) outcomes.push(await run(queue.shift()));
  }),
);
outcomes.sort((a, b) => a.target.localeCompare(b.target));
if (report) {
  const testsuite = outcomes.map(({ target, ok, detail }) => ({
    name: target,
    ...(ok ? {} : { failures: [{ failure: detail }] }),
  }));
  writeFileSync(report, JSON.stringify({ testsuites: [{ name: 'Fuzz', testsuite }] }, null, 2));
}
process.exit(outcomes.every((outcome) => outcome.ok) ? 0 : 1);
