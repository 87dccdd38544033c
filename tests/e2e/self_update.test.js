import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { open } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { startServices } from '../services/index.js';
import { sha256 } from '../services/kit/content.js';
import { expect, test } from './kit/fixtures.js';
import { freshFolder } from './kit/launcher.js';
import { freePort } from './kit/ports.js';
import { signIn } from './kit/stand_ins.js';

// The launcher finds a newer build of itself, stages it beside its executable, restarts through the updater into
// it, and can go back. Whatever fails, the executable that starts is a whole launcher.

// The folders are fresh ones of the kit, removed once the launchers have ended: a warm-up may still be writing.
let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services.stop();
});

/** Whole executables are compared by digest: a byte-wise comparison of 30 MB would take minutes. */
const digest = (file) => sha256(readFileSync(file));

const exe = (project) => (project.platform === 'wine' ? '.exe' : '');

/** A copy of this build (A) in a folder of its own, so that it may replace itself; and the next build's bytes (B). */
function install(project) {
  const folder = join(freshFolder('mirn-update-'), 'app');
  mkdirSync(folder);
  const program = join(folder, `MirnClient${exe(project)}`);
  copyFileSync(join(project.build, `mirn-headless${exe(project)}`), program);
  return { folder, program, next: readFileSync(join(project.build, `mirn-headless-next${exe(project)}`)) };
}

/** The stand-ins' deployment, in a file of its own beside the program's folder (or anywhere for the build's). */
function environmentFor(program) {
  const folder = program === undefined ? freshFolder('mirn-update-') : join(program, '..', '..');
  const file = join(folder, `deployment-${Math.random().toString(36).slice(2)}.json`);
  writeFileSync(file, JSON.stringify(services.deployment));
  return { ...services.env, QUARLIX_DEPLOYMENT: file };
}

async function until(check, what, timeout = 30_000) {
  const deadline = Date.now() + timeout;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`${what} did not happen within ${timeout} ms`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function start(startLauncher, program, extra = {}) {
  const launcher = await startLauncher({ program, environment: environmentFor(program), ...extra });
  await launcher.waitForWindow('main', 'show');
  // The check after start-up ends first (a download it began included), so that it and the test's own check do not
  // meet.
  const ended = ['latest', 'error', 'dev', 'ready'];
  await until(async () => ended.includes((await launcher.call('updateState')).state), 'the first check');
  return launcher;
}

/** The connection of a process that said hello with these arguments, and came after the first `after` ones. */
async function processWith(launcher, test, { after = 0, timeout = 30_000 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const found = launcher.processes.slice(after).find((p) => test(p.arguments ?? []));
    if (found) return found;
    if (Date.now() > deadline) throw new Error('no such process connected');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/** Waits until the main window of this process shows. */
const shown = (connection) => connection.waitFor((l) => l.window === 'main' && 'show' in l, { timeout: 60_000 });

/** A launcher on a copy of its own that has found the next build and staged it. */
async function staged(startLauncher, project, extra) {
  const { program, next } = install(project);
  const original = digest(program);
  const launcher = await start(startLauncher, program, extra);
  services.community.setLauncherRelease('release', { version: '0.3.124', bytes: next });
  await launcher.call('checkUpdate');
  return { program, next, original, launcher };
}

/** Restarts through the updater, which gives up and starts the old launcher again; gives the updater. */
async function restartIntoOld(launcher) {
  await launcher.call('restartUpdate');
  const updater = await processWith(launcher, (args) => args[1] === '--updater');
  const again = await processWith(launcher, (args) => args[1] === '--no-update', { timeout: 60_000 });
  await shown(again);
  return updater;
}

const scripts = (connection) =>
  connection.lines.filter((l) => l.window === 'updater' && 'script' in l).map((l) => l.script);

test('a launcher updates itself to the next build, keeps the old one and can go back to it @system', async ({
  startLauncher,
  project,
}) => {
  test.setTimeout(120_000);
  const { program, next } = install(project);
  const original = readFileSync(program);
  const launcher = await start(startLauncher, program);
  services.community.setLauncherRelease('release', { version: '0.3.124', bytes: next, notes: 'Faster start' });
  const checked = await launcher.call('checkUpdate');
  expect(checked).toMatchObject({ state: 'ready', version: '0.3.124', current: '0.3.123', done: next.length });
  expect(digest(`${program}.staged`)).toBe(sha256(next));
  expect(JSON.parse(readFileSync(`${program}.staged.json`, 'utf8'))).toMatchObject({
    version: '0.3.124',
    size: next.length,
  });
  expect(digest(program)).toBe(sha256(original));

  expect(await launcher.call('restartUpdate')).toBeNull();
  const updater = await processWith(launcher, (args) => args[1] === '--updater');
  // The new launcher is the third process: A, the updater, then B, started without arguments. A has gone: what
  // follows asks B's own document, once B has shown its window.
  const newer = await processWith(launcher, (args) => args.length === 1, { after: 2, timeout: 60_000 });
  await shown(newer);
  const ofNewer = { process: newer };
  expect(scripts(updater).some((s) => s.includes('Version 0.3.124 installed'))).toBe(true);
  expect(digest(program)).toBe(sha256(next));
  expect(existsSync(`${program}.staged`)).toBe(false);
  // A is kept for going back; the file it was moved aside to is gone once B has started.
  const backup = join(launcher.appData, '.quarlix-launcher', 'launcher-backup');
  expect(digest(join(backup, 'previous.exe'))).toBe(sha256(original));
  expect(JSON.parse(readFileSync(join(backup, 'previous.json'), 'utf8'))).toMatchObject({ version: '0.3.123' });

  const state = await launcher.call('state', undefined, ofNewer);
  expect(state.version).toBe('0.3.124');
  const info = await launcher.call('rollbackInfo', undefined, ofNewer);
  expect(info).toMatchObject({ version: '0.3.123', skip: null });

  // Back to A: the kept copy takes the executable's place, B is skipped by background checks.
  await launcher.call('rollback', undefined, ofNewer);
  const older = await processWith(launcher, (args) => args.length === 1, { after: 3, timeout: 60_000 });
  await shown(older);
  expect((await launcher.call('state', undefined, { process: older })).version).toBe('0.3.123');
  expect(digest(program)).toBe(sha256(original));
  const config = JSON.parse(readFileSync(join(launcher.appData, '.quarlix-launcher', 'config.json'), 'utf8'));
  expect(config.updateSkip).toBe('0.3.124');
  expect(services.community.violations).toEqual([]);
});

// The demo shows the updater's window and steps without an update to apply.
test("the updater window speaks the launcher's language, not the system's @system", async ({ startLauncher }) => {
  for (const [lang, system, title, step] of [
    ['en', 'de_DE.UTF-8', 'Updating Mirn Client', 'U.step("Checking the download of version 9.9.9 (SHA-256)..."'],
    ['de', 'C.UTF-8', 'Mirn Client wird aktualisiert', 'U.step("Download von Version 9.9.9 wird geprüft (SHA-256)..."'],
  ]) {
    const appData = join(freshFolder(), 'App Daten');
    mkdirSync(join(appData, '.quarlix-launcher'), { recursive: true });
    writeFileSync(join(appData, '.quarlix-launcher', 'ui-state.json'), JSON.stringify({ 'quarlix.lang': lang }));
    const updater = await startLauncher({
      appData,
      args: ['--updater-demo'],
      environment: { LANG: system, LC_ALL: undefined, LC_MESSAGES: undefined },
    });
    expect((await updater.waitForWindow('updater', 'created')).created.title).toBe(title);
    expect((await updater.waitForWindow('updater', 'open')).startScript).toContain(`lang:'${lang}'`);
    await updater.waitFor((l) => l.window === 'updater' && l.script?.startsWith(step), { what: step });
    expect((await updater.endSession()).code).toBe(0);
  }
});

test('a release that is damaged, short, failing or not on https leaves the executable as it is', async ({
  startLauncher,
  project,
}) => {
  const { program, next } = install(project);
  const original = digest(program);
  const launcher = await start(startLauncher, program);
  const cases = [
    { change: { sha256: sha256('something else') }, error: 'the download is damaged (checksum) - nothing was changed' },
    { change: { size: next.length + 1 }, error: `download incomplete (${next.length} of ${next.length + 1} bytes)` },
    { status: 500, error: 'download: HTTP 500' },
    { change: { url: 'http://backend.quarlix.test/launcher/files/mirn.exe' }, error: 'bad update info' },
  ];
  for (const { change = {}, status, error } of cases) {
    services.community.setLauncherRelease('release', { version: '0.3.124', bytes: next, ...change });
    services.community.launcher.release.status = status;
    const reply = await launcher.request('checkUpdate');
    expect(reply.error, error).toBe(error);
    expect((await launcher.call('updateState')).state).toBe('error');
    expect(digest(program)).toBe(original);
    for (const suffix of ['.new', '.staged', '.staged.json']) expect(existsSync(`${program}${suffix}`)).toBe(false);
  }
});

test('a staged file with one changed byte starts the old launcher once, which does not update again @system', async ({
  startLauncher,
  project,
}) => {
  test.setTimeout(120_000);
  const { program, original, launcher } = await staged(startLauncher, project);
  const damaged = readFileSync(`${program}.staged`);
  damaged[1000] ^= 1;
  writeFileSync(`${program}.staged`, damaged);

  const updater = await restartIntoOld(launcher);
  expect(scripts(updater).at(-1)).toBe(
    'U.fail("the downloaded update is damaged - it was removed, the launcher downloads it again")',
  );
  expect(digest(program)).toBe(original);
  expect(existsSync(`${program}.staged`)).toBe(false);
  // The launcher that was started after the failure downloads again, but never opens the update screen by itself.
  const state = await launcher.call('checkUpdate');
  expect(state).toMatchObject({ state: 'ready', startup: false });
  expect(launcher.processes.filter((p) => p.arguments?.[1] === '--updater')).toHaveLength(1);
});

test('start with Windows is switched and read back where the system has it @system', async ({
  startLauncher,
  project,
}) => {
  const { program } = install(project);
  const launcher = await start(startLauncher, program);
  if (project.platform !== 'wine') {
    const reply = await launcher.request('setAutostart', [true]);
    expect(reply.error).toBe('starting with Windows is not available here');
    expect((await launcher.call('sysInfo')).autostart).toBe(false);
    return;
  }
  try {
    expect(await launcher.call('setAutostart', [true])).toBe(true);
    expect((await launcher.call('sysInfo')).autostart).toBe(true);
  } finally {
    expect(await launcher.call('setAutostart', ['yes'])).toBe(false);
  }
  expect((await launcher.call('sysInfo')).autostart).toBe(false);
});

test('an updater that cannot open its window starts the old launcher, which does not update at once @system', async ({
  startLauncher,
  project,
}) => {
  test.setTimeout(120_000);
  const { program, original, launcher } = await staged(startLauncher, project, { refuseWindows: ['updater'] });

  await restartIntoOld(launcher);
  expect(digest(program)).toBe(original);
  const log = readFileSync(join(launcher.appData, '.quarlix-launcher', 'logs', 'updater.log'), 'utf8');
  expect(log).toContain('[Updater] the window could not be opened');
  // The update stays for a start that can show a window; this one started without it.
  expect(existsSync(`${program}.staged`)).toBe(true);
});

test('a launcher running from the build output offers a release but stages nothing beside itself', async ({
  startLauncher,
  project,
}) => {
  const { next } = install(project);
  const launcher = await start(startLauncher, undefined);
  services.community.setLauncherRelease('release', { version: '0.3.124', bytes: next, notes: 'Faster start' });
  expect(await launcher.call('checkUpdate')).toMatchObject({ state: 'dev', version: '0.3.124' });
  const built = join(project.build, `mirn-headless${exe(project)}`);
  for (const suffix of ['.new', '.staged', '.staged.json']) expect(existsSync(`${built}${suffix}`)).toBe(false);
});

test('while a game starts, restart to update and going back are refused and nothing on disk changes', async ({
  startLauncher,
  project,
}) => {
  const { program, next } = install(project);
  const original = digest(program);
  const appData = join(program, '..', '..', 'App Daten');
  const data = join(appData, '.quarlix-launcher');
  const profile = { id: 'alpha', name: 'Alpha', mcVersion: '1.20.1', loader: 'vanilla', vanilla: true, created: 1 };
  mkdirSync(join(data, 'launcher-backup'), { recursive: true });
  mkdirSync(join(data, 'instances', 'alpha'), { recursive: true });
  // The stand-in game loads and waits; with no window seen it stays starting.
  writeFileSync(join(data, 'instances', 'alpha', 'standin-script.txt'), 'load');
  writeFileSync(join(data, 'config.json'), JSON.stringify({ profiles: [profile], selectedProfile: 'alpha' }));
  writeFileSync(join(data, 'launcher-backup', 'previous.exe'), 'an older launcher');
  writeFileSync(join(data, 'launcher-backup', 'previous.json'), JSON.stringify({ version: '0.3.122', at: 1 }));
  const launcher = await start(startLauncher, program, { appData, gameWindow: () => false });
  services.community.setLauncherRelease('release', { version: '0.3.124', bytes: next });
  await launcher.call('checkUpdate');

  await signIn(launcher, services);
  const main = await launcher.document('main');
  await launcher.call('launch', { profileId: 'alpha' }, { timeout: 90_000 });
  expect((await launcher.call('state')).game).toMatchObject({ state: 'starting', profile: 'alpha' });

  for (const method of ['restartUpdate', 'rollback']) {
    expect(await launcher.request(method), method).toMatchObject({ ok: false, error: 'stop Minecraft first' });
  }
  expect(digest(program)).toBe(original);
  expect(digest(`${program}.staged`)).toBe(sha256(next));
  expect(existsSync(`${program}.old`)).toBe(false);
  expect(JSON.parse(readFileSync(join(data, 'config.json'), 'utf8')).updateSkip).toBeUndefined();
  expect(launcher.processes.filter((p) => p.arguments?.[1] === '--updater')).toEqual([]);

  await launcher.call('stopGame', ['alpha']);
  await main.waitForEvent('gameExit');
});

test('while a local server runs, updating and going back are refused, and a second start leaves the update staged', async ({
  startLauncher,
  project,
}) => {
  test.setTimeout(120_000);
  const { program, next, original, launcher } = await staged(startLauncher, project);
  const data = join(launcher.appData, '.quarlix-launcher');
  const { servers } = await launcher.call('createServer', ['Home', 'vanilla', await freePort(), 1024, true]);
  const { id } = servers.at(-1);
  writeFileSync(join(data, 'servers', id, 'standin-server.txt'), '');
  const { events } = await launcher.document();
  const state = (wanted) => (e) => e.type === 'serverState' && e.data.id === id && e.data.state === wanted;
  await launcher.call('startServer', [id]);
  await events.waitFor(state('running'), { what: 'the server to run' });

  for (const method of ['restartUpdate', 'rollback']) {
    expect(await launcher.request(method), method).toMatchObject({ ok: false, error: 'stop your local servers first' });
  }

  // The desktop shortcut, pressed again: the running launcher comes to the front and keeps its update.
  const second = await startLauncher({
    program,
    appData: launcher.appData,
    runtimeDir: launcher.runtimeDir,
    environment: environmentFor(program),
  });
  expect((await second.waitForExit()).code).toBe(0);
  expect(second.driver.connections).toEqual([]);
  expect(digest(program)).toBe(original);
  expect(digest(`${program}.staged`)).toBe(sha256(next));
  expect((await launcher.call('servers')).servers.find((server) => server.id === id).state).toBe('running');
  expect((await launcher.call('updateState')).state).toBe('ready');

  const from = events.lines.length;
  await launcher.call('stopServer', [id]);
  await events.waitFor(state(''), { from, what: 'the server to end' });
});

// The updater can be ended at any moment. Until it moves the old version aside nothing has changed and the next
// start tries again; once the new version is in place, that one starts. Only between its two renames, one right
// after the other, is there no executable under the name.
test('an updater killed at any of its steps leaves a launcher that starts and ends up on the new version', async ({
  startLauncher,
  project,
}) => {
  test.skip(project.platform !== 'linux', 'killed by its process id here');
  test.setTimeout(180_000);
  for (const step of ['Waiting', 'Checking', 'Keeping', 'Applying', 'Version']) {
    const { program, next, launcher } = await staged(startLauncher, project);
    await launcher.call('restartUpdate');
    const updater = await processWith(launcher, (args) => args[1] === '--updater');
    await updater.waitFor((l) => l.window === 'updater' && l.script?.startsWith(`U.step("${step}`));
    process.kill(updater.pid, 'SIGKILL');
    await launcher.waitForExit();

    const again = await startLauncher({ program, appData: launcher.appData, environment: environmentFor(program) });
    await until(() => again.processes.some((p) => p.arguments?.length === 1), `a launcher after the kill at ${step}`);
    const started = again.processes.find((p) => p.arguments?.length === 1);
    await shown(started);
    // The old one, started again, updates first; either way the launcher that shows is the new one.
    await until(() => digest(program) === sha256(next), `the new version after the kill at ${step}`, 60_000);
    const newest = again.processes.findLast((p) => p.arguments?.length === 1);
    await shown(newest);
  }
});

test('an updater killed after the swap leaves the new launcher, which starts and clears what is left', async ({
  startLauncher,
  project,
}) => {
  const { program, next } = install(project);
  const original = readFileSync(program);
  // What the swap leaves before the record is deleted and the new version started.
  writeFileSync(`${program}.old`, original);
  writeFileSync(program, next);
  writeFileSync(
    `${program}.staged.json`,
    JSON.stringify({ version: '0.3.124', sha256: sha256(next), size: next.length }),
  );
  const launcher = await start(startLauncher, program);
  expect((await launcher.call('state')).version).toBe('0.3.124');
  await until(() => !existsSync(`${program}.old`), 'the clean-up of the old version');
  expect(launcher.processes.filter((p) => p.arguments?.[1] === '--updater')).toEqual([]);
});

/** A copy of this build that keeps the next build as its previous version, with a release newer than both on offer. */
async function withKeptVersion(startLauncher, project, environment = () => ({})) {
  const { program, next } = install(project);
  const appData = join(program, '..', '..', 'App Daten');
  const backup = join(appData, '.quarlix-launcher', 'launcher-backup');
  mkdirSync(backup, { recursive: true });
  writeFileSync(join(backup, 'previous.exe'), next);
  writeFileSync(join(backup, 'previous.json'), JSON.stringify({ version: '0.3.122', at: 1 }));
  const original = digest(program);
  const launcher = await start(startLauncher, program, {
    appData,
    environment: { ...environmentFor(program), ...environment(program) },
  });
  services.community.setLauncherRelease('release', { version: '0.3.125', bytes: Buffer.from('a release on its way') });
  return { program, original, kept: sha256(next), keptSize: next.length, launcher };
}

const downloads = () => services.requestsTo('/launcher/files/');

test('an update check asked while a rollback replaces the executable downloads nothing beside it', async ({
  startLauncher,
  project,
}) => {
  test.skip(project.platform !== 'linux', 'the rollback is held through a preloaded library and a named pipe');
  const hold = join(freshFolder('mirn-hold-'), 'hold');
  expect(spawnSync('mkfifo', [hold]).status).toBe(0);
  // The rollback waits just before it renames its copy of the kept version over the executable.
  const { program, kept, keptSize, launcher } = await withKeptVersion(startLauncher, project, (program) => ({
    LD_PRELOAD: resolve(project.build, 'file-faults.so'),
    MIRN_FAULTS_HOLD: hold,
    MIRN_FAULTS_HOLD_RENAME: `${program}.new`,
  }));
  const stall = services.fault('/launcher/files/', { stall: true, times: 1 });
  const rollback = launcher.request('rollback');
  const held = await open(hold, 'w');
  const check = launcher.request('checkUpdate');
  const first = await Promise.race([check.then(() => 'answered'), stall.reached.then(() => 'downloading')]);
  // A download would truncate the rollback's `{exe}.new` and write into it: the rollback goes on only after that.
  if (first === 'downloading') {
    await until(() => statSync(`${program}.new`).size < keptSize, 'the download to open that file');
  }
  await held.close();
  const rolled = await rollback;
  stall.release();
  await check;

  expect(digest(program)).toBe(kept);
  expect(rolled.ok).toBe(true);
  expect(downloads()).toEqual([]);
  for (const suffix of ['.new', '.staged', '.staged.json']) expect(existsSync(`${program}${suffix}`)).toBe(false);
  await shown(await processWith(launcher, (args) => args.length === 1, { after: 1, timeout: 60_000 }));
});

test('a rollback asked while an update downloads is refused, and one after it drops the staged update', async ({
  startLauncher,
  project,
}) => {
  const { program, original, kept, launcher } = await withKeptVersion(startLauncher, project);
  const stall = services.fault('/launcher/files/', { stall: true, times: 1 });
  const check = launcher.request('checkUpdate');
  await stall.reached;
  expect(await launcher.request('rollback')).toMatchObject({
    ok: false,
    error: 'wait until the update check or download has ended',
  });
  expect(digest(program)).toBe(original);
  stall.release();
  expect((await check).data).toMatchObject({ state: 'ready', version: '0.3.125' });
  expect(existsSync(`${program}.staged`)).toBe(true);

  // Going back now replaces the executable and drops the staged update, so the kept version starts as itself.
  await launcher.call('rollback');
  expect(digest(program)).toBe(kept);
  for (const suffix of ['.new', '.staged', '.staged.json']) expect(existsSync(`${program}${suffix}`)).toBe(false);
  await shown(await processWith(launcher, (args) => args.length === 1, { after: 1, timeout: 60_000 }));
  expect(launcher.processes.filter((p) => p.arguments?.[1] === '--updater')).toEqual([]);
});
