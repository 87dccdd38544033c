// What a page that nobody touches costs: the processor time of the real window's page process (WebKitGTK's web
// process, under Xvfb) over 10 s, with the default theme, beside the same page with the aurora and the home's 3D
// scene switched off. The data folder holds a game jar, as a player's does, so the scene exists behind every page.
// The last row ends the page's process once before it measures, as a crash of the renderer does.
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startClient } from '../../tests/e2e/kit/display.js';
import { withGame } from '../../tests/e2e/kit/game.js';
import { freshFolder } from '../../tests/e2e/kit/launcher.js';
import { inTurns, lowest } from '../turns.js';

const MEASURED_MS = 10_000;
// Long enough for the boot screen to go and for anything that a page change sets moving to come to rest.
const SETTLE_MS = 8_000;
const IDLE_MS = 50;
const root = join(import.meta.dirname, '..', '..');
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const parentOf = (pid) => {
  try {
    return Number(readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
  } catch {
    return 0;
  }
};

const nameOf = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '';
  }
};

/** The web processes below `ancestor`, at any depth. */
function webProcesses(ancestor) {
  const all = readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .map(Number);
  const below = (pid) => {
    for (let at = parentOf(pid), hops = 0; at > 1 && hops < 8; at = parentOf(at), hops++) {
      if (at === ancestor) return true;
    }
    return false;
  };
  return all.filter((pid) => nameOf(pid).startsWith('WebKitWebProces') && below(pid));
}

/** User and system time of the process and its ended threads, in clock ticks of 10 ms. */
function ticks(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return Number(fields[11]) + Number(fields[12]);
}

const logHas = (client, text) => {
  try {
    return readFileSync(join(client.appData, '.quarlix-launcher', 'logs', 'launcher.log'), 'utf8').includes(text);
  } catch {
    return false;
  }
};

/**
 * Ends the window's page process once, as a crash of its renderer would, and waits until the page is back. Mesa's
 * software renderer sometimes ends it by itself while the scene draws: then the page is already the one loaded again,
 * and a second end within a minute would take the window's page away for good.
 */
async function endPageProcessOnce(client) {
  if (!logHas(client, 'loading it again')) {
    const ended = webProcesses(client.pid);
    if (ended.length === 0) throw new Error('the window has no web process');
    for (const pid of ended) process.kill(pid, 'SIGKILL');
  }
  for (let waited = 0; !logHas(client, 'back after loading it again'); waited += 250) {
    if (waited > 30_000) throw new Error('the page did not come back after its process ended');
    await pause(250);
  }
  await pause(SETTLE_MS);
}

async function pageTime(build, page, moving, { failOnce = false } = {}) {
  const appData = await withGame(join(freshFolder('mirn bench '), 'App Daten'));
  const folder = join(appData, '.quarlix-launcher');
  mkdirSync(folder, { recursive: true });
  writeFileSync(
    join(folder, 'ui-state.json'),
    JSON.stringify({
      'mirn.onboarded': '1',
      'mirn.prefs': JSON.stringify({ startPage: 'last' }),
      'mirn.lastPage': page,
      'quarlix-theme': JSON.stringify({ preset: 'quarlix', ...moving }),
    }),
  );
  // The settings' theme wins over the page's copy once the page has its snapshot.
  writeFileSync(join(folder, 'config.json'), JSON.stringify({ theme: { preset: 'quarlix', ...moving } }));
  const client = await startClient({ platform: 'linux', root, build, timeout: 30_000 }, { appData });
  try {
    await client.waitForWindow();
    await pause(SETTLE_MS);
    if (failOnce) await endPageProcessOnce(client);
    const pids = webProcesses(client.pid);
    if (pids.length === 0) throw new Error('the window has no web process');
    const before = pids.map(ticks);
    await pause(MEASURED_MS);
    const spent = pids.map(ticks).reduce((sum, after, index) => sum + after - before[index], 0) * 10;
    // A page loaded again draws no WebGL: that sample measured the recovered page, not the one it names.
    const reloaded = !failOnce && logHas(client, 'loading it again');
    return reloaded ? undefined : spent;
  } finally {
    await client.stop();
    rmSync(appData, { recursive: true, force: true });
  }
}

const ATTEMPTS = 4;

/** The page's time, started again while Mesa's renderer ends the page's process by itself. */
async function restingTime(build, page, moving, options) {
  for (let attempt = 1; ; attempt++) {
    const spent = await pageTime(build, page, moving, options);
    if (spent !== undefined) return spent;
    if (attempt === ATTEMPTS) throw new Error(`the ${page} page's process ended by itself in ${ATTEMPTS} starts`);
  }
}

const ROUNDS = 2;
const still = { aurora: false, hero3d: false };
const moving = { aurora: true, hero3d: true };

const row = (name, value, reference, limit, note = '') => ({
  name: `${name} left alone for 10 s`,
  // The system counts in ticks of 10 ms; below five of them a ratio would compare rounding, not drawing.
  value: Math.max(value, IDLE_MS),
  reference: Math.max(reference, IDLE_MS),
  unit: 'ms',
  limit,
  note: `reference: the aurora and the 3D scene off${note}`,
});

export default async function measure({ build }) {
  const mods = await inTurns(ROUNDS, {
    reference: () => restingTime(build, 'mods', still),
    value: () => restingTime(build, 'mods', moving),
  });
  const home = await inTurns(ROUNDS, {
    reference: () => restingTime(build, 'home', still),
    value: () => restingTime(build, 'home', moving),
    // Loaded again, the page draws no WebGL at all, so the home rests as it does with the scene off.
    recovered: () => restingTime(build, 'home', moving, { failOnce: true }),
  });
  const homeReference = lowest(home.reference);
  return [
    row('mods page', lowest(mods.value), lowest(mods.reference), 2),
    row('home page', lowest(home.value), homeReference, undefined, ' (the scene draws on the home)'),
    row('recovered home page', lowest(home.recovered), homeReference, 2),
  ];
}
