// The state snapshot must grow no faster than the profiles: 200 profiles beside 20.
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

export default async function measure({ build }) {
  const { stdout } = await run(join(build, 'bench-state'));
  const micros = new Map();
  for (const line of stdout.trim().split('\n').slice(1)) {
    const [profiles, microseconds] = line.split(' ');
    micros.set(Number(profiles), Number(microseconds));
  }
  return [
    {
      name: 'state with 200 profiles',
      value: micros.get(200),
      reference: micros.get(20),
      unit: 'µs',
      limit: 10,
      note: 'reference: the same with 20 profiles',
    },
  ];
}
