// What a page that nobody touches costs: the processor time of the real window's page process (WebKitGTK's web
// process, under Xvfb) over 10 s, with the default theme, beside the same page with the aurora and the home's 3D
// scene switched off. The data folder holds a game jar, as a player's does, so the scene exists behind every page.
// The last row ends the page's process once before it measures, as a crash of the renderer does.
// Mesa's software renderer ends the page's process by itself in some starts of the home with its scene, on some
// machines in every one; MIRN_BENCH_SCENE_ENDS_PAGE=1 ends it so in every such start, to see how the run goes there.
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
}

const sceneEndsPage = process.env.MIRN_BENCH_SCENE_ENDS_PAGE === '1';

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
    if (sceneEndsPage && page === 'home' && moving.hero3d) await endPageProcessOnce(client);
    await pause(SETTLE_MS);
    if (failOnce) {
      await endPageProcessOnce(client);
      await pause(SETTLE_MS);
    }
    // A page loaded again draws no WebGL: that sample would measure the recovered page, not the one it names.
    const reloaded = () => !failOnce && logHas(client, 'loading it again');
    if (reloaded()) return undefined;
    const pids = webProcesses(client.pid);
    if (pids.length === 0) throw new Error('the window has no web process');
    const before = pids.map(ticks);
    await pause(MEASURED_MS);
    const spent = pids.map(ticks).reduce((sum, after, index) => sum + after - before[index], 0) * 10;
    return reloaded() ? undefined : spent;
  } finally {
    await client.stop();
    rmSync(appData, { recursive: true, force: true });
  }
}

const ATTEMPTS = 4;

/**
 * The page's time, started again while Mesa's renderer ends the page's process by itself, with the starts it took;
 * no time when it ended so in every one of them.
 */
async function restingTime(build, page, moving, options) {
  for (let starts = 1; ; starts++) {
    const spent = await pageTime(build, page, moving, options);
    if (spent !== undefined || starts === ATTEMPTS) return { spent, starts };
  }
}

/** The lowest time of a side's samples, or why it has none; and how many rounds gave none. */
function figure(samples) {
  const times = samples.map(({ spent }) => spent).filter((spent) => spent !== undefined);
  const starts = samples.reduce((sum, sample) => sum + sample.starts, 0);
  if (times.length) return { ms: lowest(times), missed: samples.length - times.length };
  return { why: `the renderer ended the page's process by itself in each of its ${starts} starts` };
}

const ROUNDS = 2;
const still = { aurora: false, hero3d: false };
const moving = { aurora: true, hero3d: true };

function row(name, value, reference, limit, note = '') {
  const common = { name: `${name} left alone for 10 s`, unit: 'ms', limit };
  const why = value.why ?? (reference.why && `its reference has none: ${reference.why}`);
  if (why) return { ...common, unmeasured: `${why}${note}` };
  const missed = value.missed + reference.missed;
  const partly = missed
    ? `; ${missed} of ${2 * ROUNDS} samples missing (the renderer ended the page in each of ${ATTEMPTS} starts)`
    : '';
  return {
    ...common,
    // The system counts in ticks of 10 ms; below five of them a ratio would compare rounding, not drawing.
    value: Math.max(value.ms, IDLE_MS),
    reference: Math.max(reference.ms, IDLE_MS),
    note: `reference: the aurora and the 3D scene off${note}${partly}`,
  };
}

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
  const homeReference = figure(home.reference);
  return [
    row('mods page', figure(mods.value), figure(mods.reference), 2),
    row('home page', figure(home.value), homeReference, undefined, ' (the scene draws on the home)'),
    row('recovered home page', figure(home.recovered), homeReference, 2),
  ];
}
