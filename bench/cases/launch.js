// A warm launch of a real version file with its real asset index (the files are made up with their sizes), from the
// request to the running Java process, beside starting a Java hello-world to its end.
import { execFile } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { jar, sha1 } from '../../tests/services/kit/content.js';
import { compileJava } from '../../tests/services/kit/java.js';
import { clientJar } from '../../tests/services/mojang/programs.js';
import { inTurns, lowest, timed } from '../turns.js';

const run = promisify(execFile);
const VERSION = '1.21.1';
const ROUNDS = 5;

function write(path, content) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, content);
  return { sha1: sha1(content), size: content.length };
}

/** The version's libraries as files of their sizes (native archives as real ones), its client and its index. */
async function prepare(real, data) {
  const version = JSON.parse(readFileSync(join(real, 'versions', `${VERSION}.json`)));
  for (const library of version.libraries) {
    const artifact = library.downloads?.artifact;
    if (!artifact) continue;
    const native = library.name.includes(':natives-');
    const content = native ? jar({ 'native.so': randomBytes(1024) }) : randomBytes(artifact.size);
    Object.assign(artifact, write(join(data, 'libraries', artifact.path), content));
  }
  const client = join(data, 'versions', VERSION, `${VERSION}.jar`);
  Object.assign(version.downloads.client, write(client, await clientJar(VERSION)));
  const index = readFileSync(join(real, 'asset-indexes', `${version.assetIndex.id}.json`));
  Object.assign(version.assetIndex, write(join(data, 'assets', 'indexes', `${version.assetIndex.id}.json`), index));
  // A launch a moment ago left the marker, so the objects are not looked at.
  write(join(data, 'assets', 'indexes', `${version.assetIndex.id}.mirn-ok`), version.assetIndex.sha1);
  write(join(data, 'versions', VERSION, `${VERSION}.json`), JSON.stringify(version));

  const runtime = join(data, 'runtime', version.javaVersion.component);
  write(join(runtime, '.complete'), version.javaVersion.component);
  mkdirSync(join(runtime, 'bin'), { recursive: true });
  symlinkSync((await run('sh', ['-c', 'command -v java'])).stdout.trim(), join(runtime, 'bin', 'java'));

  const instance = join(data, 'instances', 'bench');
  write(join(instance, 'standin-script.txt'), 'nowindow exit:0');
  const profile = { id: 'bench', name: 'Bench', mcVersion: VERSION, loader: 'vanilla', memoryMb: 0, created: 1 };
  // The console window is the launcher's own executable started again, which here is the benchmark: it would run
  // the benchmark again in the same folder, still writing there once this one has ended.
  const config = { profiles: [profile], selectedProfile: 'bench', noConsoleWindow: true };
  write(join(data, 'config.json'), JSON.stringify(config));
}

/** A compiled hello-world, given as the timing of one run of it. */
async function helloWorld(folder) {
  const classes = await compileJava({
    'Hello.java': 'public class Hello { public static void main(String[] a) { System.out.println("hello"); } }',
  });
  for (const [path, bytes] of Object.entries(classes)) write(join(folder, path), bytes);
  return async () => (await timed(() => run('java', ['-cp', folder, 'Hello']))).ms;
}

export default async function measure({ build }) {
  const real = process.env.QUARLIX_TEST_DATA && join(process.env.QUARLIX_TEST_DATA, 'mojang');
  if (!real || !existsSync(join(real, 'versions', `${VERSION}.json`))) {
    // The row has a limit, so a run without the files fails rather than passing it by.
    const unmeasured = 'QUARLIX_TEST_DATA names no folder with the real version files';
    return [{ name: `warm launch of ${VERSION}, request to Java`, unmeasured, limit: 1 }];
  }
  const work = mkdtempSync(join(tmpdir(), 'mirn bench ü '));
  try {
    const data = join(work, '.quarlix-launcher');
    await prepare(real, data);
    // Every service is unreachable: a warm launch asks none, and the account check counts as offline.
    const unreachable = 'https://127.0.0.1:9';
    const deployment = join(work, 'deployment.json');
    const keys = ['versionManifestUrl', 'javaRuntimesUrl', 'assetsUrl', 'librariesUrl', 'minecraftServicesUrl'];
    writeFileSync(deployment, JSON.stringify(Object.fromEntries(keys.map((key) => [key, unreachable]))));
    const env = { ...process.env, APPDATA: work, QUARLIX_DEPLOYMENT: deployment };
    const hello = await helloWorld(join(work, 'hello'));
    const samples = await inTurns(ROUNDS, {
      value: async () => Number((await run(join(build, 'bench-launch'), ['2'], { env })).stdout.trim()),
      reference: hello,
    });
    return [
      {
        name: `warm launch of ${VERSION}, request to Java`,
        value: lowest(samples.value),
        reference: lowest(samples.reference),
        unit: 'ms',
        limit: 1,
        note: 'reference: java running a hello-world',
      },
    ];
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}
