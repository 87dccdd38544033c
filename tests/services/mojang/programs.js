import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, realpathSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gameTextures } from '../game-textures/index.js';
import { once } from '../kit/cache.js';
import { jar } from '../kit/content.js';
import { compileJava } from '../kit/java.js';

// What the downloads contain. The game and the server are plugged in here.

export const MAIN_CLASS = 'net.minecraft.client.main.Main';

const textures = once(async () => Object.fromEntries(await gameTextures()));

/** The stand-in game of game/Main.java: a window, the lines the launcher reads, and a scripted end. */
const gameClasses = once(async () =>
  compileJava({
    [`${MAIN_CLASS.replaceAll('.', '/')}.java`]: readFileSync(new URL('./game/Main.java', import.meta.url), 'utf8'),
  }),
);

export const clientJar = once(async (id) =>
  jar({ 'version.json': { id }, ...(await textures()), ...(await gameClasses()) }),
);

/** The stand-in server of server/Main.java, which tells in its first line which kind of jar runs. */
const serverClasses = once(async () =>
  compileJava({
    'standin/server/Main.java': readFileSync(new URL('./server/Main.java', import.meta.url), 'utf8'),
  }),
);

/** `kind` is "vanilla", "fabric" or "paper": each service hands out its own jar. */
export const serverJarOf = async (kind, id) =>
  jar(
    { 'version.json': { id }, 'server-kind.txt': kind, 'server-version.txt': id, ...(await serverClasses()) },
    { mainClass: 'standin.server.Main' },
  );

export const serverJar = once(async (id) => serverJarOf('vanilla', id));

// Under Wine there is no Java: the Windows build's native stand-in (tests/stand-in-game) plays the game there.
function windowsGame() {
  const root = fileURLToPath(new URL('../../..', import.meta.url));
  const file = resolve(root, process.env.MIRN_WINDOWS_BUILD ?? 'build/windows', 'stand-in-game/javaw.exe');
  return existsSync(file) ? readFileSync(file) : 'MZ';
}

/** The Java programs of this machine with their major versions: the one on the search path first. */
const machineJavas = once(() => {
  const major = (java) => {
    try {
      const release = readFileSync(join(dirname(dirname(realpathSync(java))), 'release'), 'utf8');
      const version = /^JAVA_VERSION="(?:1\.)?(\d+)/m.exec(release);
      return version ? Number(version[1]) : 0;
    } catch {
      return 0;
    }
  };
  let onPath = [];
  try {
    onPath = [execFileSync('sh', ['-c', 'command -v java'], { encoding: 'utf8' }).trim()].filter(Boolean);
  } catch {}
  const home = process.env.JAVA_HOME ? [join(process.env.JAVA_HOME, 'bin', 'java')] : [];
  let installed = [];
  try {
    installed = readdirSync('/usr/lib/jvm').map((name) => join('/usr/lib/jvm', name, 'bin', 'java'));
  } catch {}
  return [...onPath, ...home, ...installed]
    .filter((java) => existsSync(java))
    .map((java) => ({ java, major: major(java) }));
});

/**
 * The Java that plays a runtime of `wanted`: the one on the search path when it is new enough, else the oldest that
 * is, else the one on the search path. The launcher passes each major version flags that older ones refuse.
 */
function javaFor(wanted) {
  const javas = machineJavas();
  if (!javas.length || javas[0].major >= wanted) return 'java';
  const newer = javas.filter((j) => j.major >= wanted).sort((a, b) => a.major - b.major);
  return newer.length ? newer[0].java : 'java';
}

/** The programs of a runtime as `{ path: content }`, by the platform key of the runtime list and the major version. */
export const RUNTIME_PROGRAMS = {
  linux: async (major) => ({ 'bin/java': `#!/bin/sh\nexec '${javaFor(major)}' "$@"\n` }),
  'windows-x64': async () => ({ 'bin/java.exe': 'MZ', 'bin/javaw.exe': windowsGame() }),
};
