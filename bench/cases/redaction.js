// Redaction of hostile texts must grow linearly: the time per byte at 1 MB beside the time per byte at 16 KB.
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

export default async function measure({ build }) {
  const { stdout } = await run(join(build, 'bench-redaction'), { maxBuffer: 1 << 20 });
  const perByte = new Map();
  for (const line of stdout.trim().split('\n').slice(1)) {
    const [kind, bytes, , nanoseconds] = line.split(' ');
    perByte.set(`${kind} ${bytes}`, Number(nanoseconds));
  }
  const kinds = [...new Set([...perByte.keys()].map((key) => key.split(' ')[0]))];
  return kinds.map((kind) => ({
    name: `redaction of 1 MB, ${kind}`,
    value: perByte.get(`${kind} 1048576`),
    reference: perByte.get(`${kind} 16384`),
    unit: 'ns/byte',
    limit: 2,
    note: 'reference: the same text at 16 KB',
  }));
}
