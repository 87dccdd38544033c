// The mod check over 300 jars with nothing cached, beside `unzip -p` reading each jar's fabric.mod.json.
import { execFile } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { jar } from '../../tests/services/kit/content.js';
import { inTurns, lowest, timed } from '../turns.js';

const run = promisify(execFile);
const JARS = 300;

/** A jar as mods ship them: many small classes, assets, and now and then libraries nested inside. */
function modJar(i) {
  const entries = {};
  for (let c = 0; c < 150; c++) entries[`net/bench/mod${i}/C${c}.class`] = randomBytes(1500);
  entries[`assets/mod${i}/icon.png`] = randomBytes(8000);
  const metadata = {
    schemaVersion: 1,
    id: `mod-${i}`,
    version: `1.${i}.0`,
    name: `Bench Mod ${i}`,
    depends: { fabricloader: '>=0.16', minecraft: '~1.21', [`mod-${(i + 1) % JARS}`]: `>=1.0 <9999` },
    breaks: { [`mod-${(i + 7) % JARS}`]: '<1.0' },
  };
  if (i % 10 === 0) {
    const library = jar({ 'fabric.mod.json': { id: `lib-${i}`, version: '2.0.0' }, 'L.class': randomBytes(4000) });
    entries[`META-INF/jars/lib-${i}.jar`] = library;
    metadata.jars = [{ file: `META-INF/jars/lib-${i}.jar` }];
  }
  entries['fabric.mod.json'] = metadata;
  return jar(entries);
}

export default async function measure({ build }) {
  const work = mkdtempSync(join(tmpdir(), 'bench-mod-check '));
  try {
    const appData = join(work, 'App Daten');
    const mods = join(appData, '.quarlix-launcher', 'instances', 'bench', 'mods');
    mkdirSync(mods, { recursive: true });
    const paths = [];
    for (let i = 0; i < JARS; i++) {
      paths.push(join(mods, `mod-${i}.jar`));
      writeFileSync(paths.at(-1), modJar(i));
    }
    // Each run of the program starts with its caches empty.
    const samples = await inTurns(3, {
      reference: async () => {
        const { ms } = await timed(async () => {
          for (const path of paths) await run('unzip', ['-p', path, 'fabric.mod.json'], { maxBuffer: 1 << 20 });
        });
        return ms;
      },
      value: async () => {
        const { stdout } = await run(join(build, 'bench-mod-check'), [], { env: { ...process.env, APPDATA: appData } });
        const [ms, problems] = stdout.trim().split(' ').map(Number);
        if (problems !== 0) throw new Error(`the bench jars fit together, yet the check found ${problems} problems`);
        return ms;
      },
    });
    return [
      {
        name: `modCheck over ${JARS} jars, cold`,
        value: lowest(samples.value),
        reference: lowest(samples.reference),
        unit: 'ms',
        limit: 0.25,
        note: 'vs unzip -p',
      },
    ];
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}
