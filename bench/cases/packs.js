// A pack of 1 GiB, made at run time (mods stored as they come, settings deflated), handed to the launcher as the
// page uploads a dropped file and imported, beside `unzip` writing the same files.
import { execFile } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { inTurns, lowest, median, timed } from '../turns.js';

const run = promisify(execFile);
const MEMORY_LIMIT_MIB = 64;
const JARS = 60;
const JAR_MIB = 16;

function makePack(work) {
  const tree = join(work, 'tree');
  mkdirSync(join(tree, 'overrides', 'mods'), { recursive: true });
  mkdirSync(join(tree, 'overrides', 'config'), { recursive: true });
  writeFileSync(join(tree, 'zpack.json'), JSON.stringify({ format: 1, name: 'Bench Pack', loader: 'fabric' }));
  for (let i = 0; i < JARS; i++)
    writeFileSync(join(tree, 'overrides', 'mods', `mod-${i}.jar`), randomBytes(JAR_MIB << 20));
  const line = 'option.value=true # a setting that compresses well\n';
  for (let i = 0; i < 64; i++)
    writeFileSync(join(tree, 'overrides', 'config', `c-${i}.txt`), line.repeat((1 << 20) / line.length));
  return tree;
}

export default async function measure({ build }) {
  const work = mkdtempSync(join(tmpdir(), 'bench-packs '));
  try {
    const tree = makePack(work);
    const pack = join(work, 'Bench Pack.zpack');
    await run('zip', ['-q', '-r', '-n', '.jar', pack, 'zpack.json', 'overrides'], { cwd: tree });
    rmSync(tree, { recursive: true });

    // Each side writes into a folder of its own, gone before the next round, so the disk holds one copy at a time.
    const samples = await inTurns(3, {
      reference: async () => {
        const { ms } = await timed(() => run('unzip', ['-q', '-o', pack, '-d', join(work, 'unzipped')]));
        rmSync(join(work, 'unzipped'), { recursive: true });
        return ms;
      },
      value: async () => {
        const appData = join(work, 'App Daten');
        mkdirSync(appData);
        const { stdout } = await run(join(build, 'bench-packs'), [pack, 'Bench Pack.zpack'], {
          env: { ...process.env, APPDATA: appData },
        });
        rmSync(appData, { recursive: true });
        const [ms, peakKib] = stdout.trim().split(' ').map(Number);
        return { ms, peakKib };
      },
    });
    return [
      {
        name: 'upload and import of a 1 GiB pack',
        value: lowest(samples.value, 'ms'),
        reference: lowest(samples.reference),
        unit: 'ms',
        limit: 1,
        note: 'vs unzip',
      },
      {
        name: 'peak memory',
        value: median(samples.value, 'peakKib') / 1024,
        reference: MEMORY_LIMIT_MIB,
        unit: 'MiB',
        limit: 1,
      },
    ];
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}
