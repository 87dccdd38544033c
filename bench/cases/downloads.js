// A cold install of the asset objects of a real index (their count and sizes; the contents are random) from nginx
// over loopback TLS, beside curl fetching the same files with 16 transfers at once and verifying nothing; then the
// check of the same files again, which must send no request.
import { execFile } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { trustedAuthority } from '../../tests/services/kit/authority.js';
import { cachedFolder } from '../../tests/services/kit/cache.js';
import { benchEnvironment, startNginx } from '../nginx.js';
import { inTurns, lowest, median, timed } from '../turns.js';

const run = promisify(execFile);
const WORKERS = 16;
const MEMORY_LIMIT_MIB = 64;

function assetIndex() {
  const folder = process.env.QUARLIX_TEST_DATA;
  const file = folder && join(folder, 'mojang', 'asset-indexes', '32.json');
  return file && existsSync(file) ? JSON.parse(readFileSync(file)) : null;
}

/** Files of the index's sizes under objects/{xx}/{sha1}, made once and kept. */
async function objects(index) {
  const sizes = Object.values(index.objects).map(({ size }) => size);
  return cachedFolder('bench-objects', [JSON.stringify(sizes)], async (folder) => {
    const list = sizes.map((size) => {
      const content = randomBytes(size);
      const sha1 = createHash('sha1').update(content).digest('hex');
      mkdirSync(join(folder, 'objects', sha1.slice(0, 2)), { recursive: true });
      writeFileSync(join(folder, 'objects', sha1.slice(0, 2), sha1), content);
      return { sha1, size };
    });
    writeFileSync(join(folder, 'list.json'), JSON.stringify(list));
  });
}

const requestsServed = (work) => readFileSync(join(work, 'access.log'), 'utf8').split('\n').length - 1;

export default async function measure({ build }) {
  const index = assetIndex();
  if (!index) {
    // Each of the rows has a limit, so a run without the index fails rather than passing them by.
    const unmeasured = 'QUARLIX_TEST_DATA holds no asset index 32';
    return [
      { name: 'cold install of the objects', unmeasured, limit: 1 },
      { name: 'peak memory of the cold install', unmeasured, limit: 1 },
      { name: 'checking the same files again', unmeasured, limit: 0.1 },
    ];
  }
  const root = await objects(index);
  const list = JSON.parse(readFileSync(join(root, 'list.json')));
  const work = join(tmpdir(), `mirn-bench-downloads-${process.pid}`);
  rmSync(work, { recursive: true, force: true });
  mkdirSync(work);
  const server = await startNginx(work, join(root, 'objects'));
  const { caFile } = await trustedAuthority();
  const env = await benchEnvironment(join(work, 'app data'));
  try {
    const path = ({ sha1 }) => `${sha1.slice(0, 2)}/${sha1}`;
    const url = (object) => `${server.url}/${path(object)}`;
    writeFileSync(
      join(work, 'curl.conf'),
      list.map((object) => `url = "${url(object)}"\noutput = "${join(work, 'curl', path(object))}"\n`).join(''),
    );
    writeFileSync(
      join(work, 'tasks.txt'),
      list.map((object) => `${url(object)}\t${path(object)}\t${object.sha1}\t${object.size}\n`).join(''),
    );
    const curlOnce = async () => {
      const { ms } = await timed(() =>
        run(
          'curl',
          [
            '--parallel',
            '--parallel-max',
            `${WORKERS}`,
            '--create-dirs',
            '--fail',
            '--cacert',
            caFile,
            '-sS',
            '-K',
            join(work, 'curl.conf'),
          ],
          { env },
        ),
      );
      rmSync(join(work, 'curl'), { recursive: true });
      return ms;
    };
    const ours = () =>
      run(join(build, 'bench-downloads'), [join(work, 'tasks.txt'), join(work, 'objects'), `${WORKERS}`], { env });
    // One round of ours installs into an empty folder with an empty data folder, then checks the same files again.
    const oursOnce = async () => {
      rmSync(join(work, 'objects'), { recursive: true, force: true });
      rmSync(join(work, 'app data'), { recursive: true, force: true });
      const cold = await timed(ours);
      const [, peakKib] = cold.result.stdout.trim().split(' ').map(Number);
      const before = requestsServed(work);
      const warm = await timed(ours);
      return { cold: cold.ms, peakKib, warm: warm.ms, repeated: requestsServed(work) - before };
    };
    const samples = await inTurns(3, { curl: curlOnce, ours: oursOnce });
    const curl = lowest(samples.curl);
    const repeated = samples.ours.reduce((sum, sample) => sum + sample.repeated, 0);

    return [
      {
        name: `cold install of ${list.length} objects`,
        value: lowest(samples.ours, 'cold'),
        reference: curl,
        unit: 'ms',
        limit: 1,
        note: `reference: curl --parallel-max ${WORKERS}`,
      },
      {
        name: 'peak memory of the cold install',
        value: median(samples.ours, 'peakKib') / 1024,
        reference: MEMORY_LIMIT_MIB,
        unit: 'MiB',
        limit: 1,
        note: 'reference: the budget',
      },
      {
        name: 'checking the same files again',
        value: lowest(samples.ours, 'warm'),
        reference: curl,
        unit: 'ms',
        limit: repeated === 0 ? 0.1 : 0,
        note: `${repeated} requests; reference: the curl install`,
      },
    ];
  } finally {
    server.stop();
    rmSync(work, { recursive: true, force: true });
  }
}
