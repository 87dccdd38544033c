// Self-update: a 200 MiB release from nginx over loopback TLS, streamed, hashed and staged by the launcher's code,
// beside curl fetching the same file without checking it; the memory that takes above the idle process, beside the
// 32 MB it may take; and what an ordinary start reads of its own executable, beside the 56-byte trailer.
import { execFile } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { trustedAuthority } from '../../tests/services/kit/authority.js';
import { cachedFolder } from '../../tests/services/kit/cache.js';
import { benchEnvironment, startNginx } from '../nginx.js';
import { inTurns, lowest, median, timed } from '../turns.js';

const run = promisify(execFile);
const SIZE = 200 * 1024 * 1024;
const BUDGET_MB = 32;
const TRAILER = 56;

/** A release of random bytes, made once and kept, with its digest beside it. */
const release = () =>
  cachedFolder('bench-release', [String(SIZE)], async (folder) => {
    const content = randomBytes(SIZE);
    writeFileSync(join(folder, 'release.exe'), content);
    writeFileSync(join(folder, 'release.sha256'), createHash('sha256').update(content).digest('hex'));
  });

export default async function measure({ build }) {
  const root = await release();
  const digest = readFileSync(join(root, 'release.sha256'), 'utf8');
  const work = join(tmpdir(), `mirn-bench-update-${process.pid}`);
  rmSync(work, { recursive: true, force: true });
  mkdirSync(work, { recursive: true });
  const server = await startNginx(work, root);
  const env = await benchEnvironment(join(work, 'app data'));
  try {
    const url = `${server.url}/release.exe`;
    const { caFile } = await trustedAuthority();
    const samples = await inTurns(3, {
      curl: async () => {
        const { ms } = await timed(() =>
          run('curl', ['--fail', '-sS', '--cacert', caFile, '-o', join(work, 'curl.exe'), url], { env }),
        );
        rmSync(join(work, 'curl.exe'));
        return ms;
      },
      ours: async () => {
        // Each round stages into an empty folder, as the first update of an installed launcher does.
        rmSync(join(work, 'app'), { recursive: true, force: true });
        mkdirSync(join(work, 'app'));
        const { ms, result } = await timed(() =>
          run(join(build, 'bench-update'), ['download', url, digest, String(SIZE), join(work, 'app')], { env }),
        );
        const [, idleKib, peakKib] = result.stdout.trim().split(' ').map(Number);
        const staged = readFileSync(join(work, 'app', 'MirnClient.staged.json'), 'utf8');
        if (JSON.parse(staged).size !== SIZE) throw new Error(`staged something else: ${staged}`);
        const start = await run(join(build, 'bench-update'), ['start'], { env });
        const [read, own] = start.stdout.trim().split(' ').map(Number);
        return { ms, aboveIdleKib: peakKib - idleKib, read, own };
      },
    });
    const { ours } = samples;
    return [
      {
        name: 'download, hash and stage of 200 MiB',
        value: lowest(ours, 'ms'),
        reference: lowest(samples.curl),
        unit: 'ms',
        note: 'reference: curl writing the file unchecked',
      },
      {
        name: 'memory above idle while updating',
        value: (median(ours, 'aboveIdleKib') * 1024) / 1e6,
        reference: BUDGET_MB,
        unit: 'MB',
        limit: 1,
        note: 'reference: the budget',
      },
      {
        name: 'bytes an ordinary start reads of itself',
        value: median(ours, 'read'),
        reference: TRAILER,
        unit: 'B',
        limit: 1,
        note: `reference: the trailer; the executable has ${(ours[0].own / 1e6).toFixed(1)} MB`,
      },
    ];
  } finally {
    server.stop();
    rmSync(work, { recursive: true, force: true });
  }
}
