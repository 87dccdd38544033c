// A game that prints 100,000 lines, read by the launcher's output reader, beside the same lines piped to cat. The
// reader's memory must stay flat, and the state snapshot must still come at once while the lines flow.
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);
const LINES = 100_000;

async function timed(command, args) {
  const start = process.hrtime.bigint();
  await run(command, args, { maxBuffer: 1 << 20 });
  return Number(process.hrtime.bigint() - start) / 1e6;
}

export default async function measure({ build }) {
  const program = join(build, 'bench-game_output');
  const best = (values) => Math.min(...values);
  const piped = [];
  const watched = [];
  for (let round = 0; round < 5; round++) {
    piped.push(await timed('sh', ['-c', `"$0" print ${LINES} | cat > /dev/null`, program]));
    const { stdout } = await run(program, ['watch', String(LINES)]);
    watched.push(stdout.trim().split(' ').map(Number));
  }
  const fastest = watched.reduce((a, b) => (a[0] <= b[0] ? a : b));
  const [, earlyKb, endKb, idleState, slowestState] = fastest;
  return [
    {
      name: '100,000 game lines through the reader',
      value: best(watched.map((row) => row[0])),
      reference: best(piped),
      unit: 'ms',
      limit: 1.5,
      note: 'reference: the same lines piped to cat',
    },
    {
      name: 'resident memory after all lines',
      value: endKb,
      reference: earlyKb,
      unit: 'KiB',
      limit: 1.2,
      note: 'reference: after the first tenth',
    },
    {
      name: 'slowest state snapshot while lines flow',
      value: slowestState,
      reference: idleState,
      unit: 'µs',
      limit: 50,
      note: 'reference: the same when idle',
    },
  ];
}
