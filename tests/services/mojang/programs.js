import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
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

export const serverJar = once(async (id) => jar({ 'version.json': { id } }));

// Under Wine there is no Java: the Windows build's native stand-in (tests/stand-in-game) plays the game there.
function windowsGame() {
  const root = fileURLToPath(new URL('../../..', import.meta.url));
  const file = resolve(root, process.env.MIRN_WINDOWS_BUILD ?? 'build/windows', 'stand-in-game/javaw.exe');
  return existsSync(file) ? readFileSync(file) : 'MZ';
}

/** The programs of a runtime as `{ path: content }`, by the platform key of the runtime list. */
export const RUNTIME_PROGRAMS = {
  linux: async () => ({ 'bin/java': '#!/bin/sh\nexec java "$@"\n' }),
  'windows-x64': async () => ({ 'bin/java.exe': 'MZ', 'bin/javaw.exe': windowsGame() }),
};
