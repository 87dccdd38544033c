// A game that prints 100,000 lines, read by the launcher's output reader, beside the same lines piped to cat. The
// reader's memory must stay flat, and the state snapshot must still come at once while the lines flow.
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { inTurns, lowest, median, timed } from '../turns.js';

const run = promisify(execFile);
const LINES = 100_000;

export default async function measure({ build }) {
  const program = join(build, 'bench-game_output');
  const samples = await inTurns(5, {
    piped: async () =>
      (await timed(() => run('sh', ['-c', `"$0" print ${LINES} | cat > /dev/null`, program], { maxBuffer: 1 << 20 })))
        .ms,
    watched: async () => {
      const { stdout } = await run(program, ['watch', String(LINES)]);
      const [ms, earlyKb, endKb, idleState, slowestState] = stdout.trim().split(' ').map(Number);
      return { ms, earlyKb, endKb, idleState, slowestState };
    },
  });
  const { watched } = samples;
  return [
    {
      name: '100,000 game lines through the reader',
      value: lowest(watched, 'ms'),
      reference: lowest(samples.piped),
      unit: 'ms',
      limit: 1.5,
      note: 'reference: the same lines piped to cat',
    },
    {
      name: 'resident memory after all lines',
      value: median(watched, 'endKb'),
      reference: median(watched, 'earlyKb'),
      unit: 'KiB',
      limit: 1.2,
      note: 'reference: after the first tenth',
    },
    {
      name: 'slowest state snapshot while lines flow',
      value: median(watched, 'slowestState'),
      reference: lowest(watched, 'idleState'),
      unit: 'µs',
      limit: 50,
      note: 'reference: the same when idle',
    },
  ];
}
