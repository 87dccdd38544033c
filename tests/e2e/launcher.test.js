import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from './kit/fixtures.js';

// Start-up and shutdown of the launcher, played by the test driver.

const dataDir = (launcher) => join(launcher.appData, '.quarlix-launcher');
const dataFile = (launcher, name) => join(dataDir(launcher), name);
const readJson = (file) => JSON.parse(readFileSync(file, 'utf8'));

/** A data folder that holds these files before the launcher starts. */
function dataFolderWith(files, name = 'App Daten') {
  const appData = test.info().outputPath(`${name} ü`);
  for (const [name, value] of Object.entries(files)) {
    const file = join(appData, '.quarlix-launcher', name);
    mkdirSync(join(file, '..'), { recursive: true });
    writeFileSync(file, typeof value === 'string' ? value : JSON.stringify(value));
  }
  return appData;
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function closeWindow(launcher) {
  await launcher.send({ window: 'main', close: true });
  expect((await launcher.waitForExit()).code).toBe(0);
}

const linesOf = (launcher, test) => launcher.driver.connections[0].lines.filter(test);

for (const [how, end] of [
  ['the window is closed', (launcher) => launcher.send({ window: 'main', close: true })],
  // The loop ends before the reply would reach the page.
  ['the page closes it', (launcher) => launcher.message(JSON.stringify({ id: 7, method: 'window', args: ['close'] }))],
  ['the session ends', (launcher) => launcher.send({ sessionEnd: true })],
]) {
  test(`when ${how}, the placement is saved and the crash marker, which holds the start time, goes @system`, async ({
    startLauncher,
  }) => {
    const before = Date.now();
    const launcher = await startLauncher();
    await launcher.waitForWindow('main', 'show');
    const marker = dataFile(launcher, 'logs/running.flag');
    const started = Number(readFileSync(marker, 'utf8'));
    expect(started).toBeGreaterThanOrEqual(before - 1000);
    expect(readFileSync(dataFile(launcher, 'logs/launcher.log'), 'utf8')).toContain('Mirn Client 0.3.123 started');

    await end(launcher);
    expect((await launcher.waitForExit()).code).toBe(0);
    expect(existsSync(marker)).toBe(false);
    expect(readJson(dataFile(launcher, 'window.json'))).toEqual({ max: false, x: 320, y: 140, w: 1280, h: 800 });
  });
}

test('a marker that a newer launcher took over stays at the exit', async ({ startLauncher }) => {
  const launcher = await startLauncher();
  await launcher.waitForWindow('main', 'show');
  writeFileSync(dataFile(launcher, 'logs/running.flag'), '1798000000000');
  await closeWindow(launcher);
  expect(readFileSync(dataFile(launcher, 'logs/running.flag'), 'utf8')).toBe('1798000000000');
});

/** Ends the launcher as the task manager would, without a word to it. */
async function killLauncher(launcher, project) {
  const { pid } = launcher.driver.connections[0];
  if (project.platform === 'wine') {
    // A signal to Wine's side of the program does not end it at once, and it would still hear the driver go.
    spawnSync(join(project.root, 'tools/with-wine.sh'), ['taskkill', '/F', '/PID', String(pid)]);
  } else {
    process.kill(pid, 'SIGKILL');
  }
  await launcher.waitForExit();
}

test('killed, then started again: the second start has a pending report of the unclean exit @system', async ({
  startLauncher,
  project,
}) => {
  const first = await startLauncher();
  await first.waitForWindow('main', 'show');
  await killLauncher(first, project);

  const second = await startLauncher({ appData: first.appData, runtimeDir: first.runtimeDir });
  await second.waitForWindow('main', 'show');
  const pending = await second.call('crashPending');
  expect(pending).toMatchObject({ kind: 'exit', summary: 'The launcher was closed unexpectedly last time.' });
  expect(pending.text).toContain('--- last lines of the previous launcher.log ---');
  expect(pending.text).toContain('Mirn Client 0.3.123 started');

  // A clean exit in between leaves nothing to report, and the older report stays pending.
  await closeWindow(second);
  const third = await startLauncher({ appData: first.appData, runtimeDir: first.runtimeDir });
  await third.waitForWindow('main', 'show');
  expect((await third.call('crashPending')).at).toBe(pending.at);
});

test('a second start of the same version ends at once and leaves the first running @system', async ({
  startLauncher,
}) => {
  const first = await startLauncher();
  await first.waitForWindow('main', 'show');
  const marker = readFileSync(dataFile(first, 'logs/running.flag'), 'utf8');

  const second = await startLauncher({ appData: first.appData, runtimeDir: first.runtimeDir });
  expect((await second.waitForExit()).code).toBe(0);
  expect(second.driver.connections).toEqual([]);
  expect(readFileSync(dataFile(first, 'logs/running.flag'), 'utf8')).toBe(marker);
  expect(await first.call('crashPending')).toBeNull();
});

test('the placement survives a restart; a maximised window keeps its bounds @system', async ({ startLauncher }) => {
  const monitors = [{ bounds: [0, 0, 2880, 1620], scale: 1.5 }];
  const appData = dataFolderWith({ 'window.json': { theme: 'kept', max: false, x: 100, y: 60, w: 1150, h: 700 } });
  const first = await startLauncher({ monitors, appData });
  // 100 x 60 logical pixels on a monitor at 150 %.
  const restored = await first.waitForWindow('main', 'move');
  expect(restored.move).toEqual({ x: 150, y: 90 });
  expect(linesOf(first, (line) => 'clientSize' in line)[0].clientSize).toEqual({ width: 1150, height: 700 });

  await first.waitForWindow('main', 'show');
  await first.send({ window: 'main', resizeTo: { width: 1200, height: 720 } });
  await (await first.document()).waitForEvent('window', () => true);
  await closeWindow(first);
  const saved = readJson(dataFile(first, 'window.json'));
  expect(saved).toEqual({ theme: 'kept', max: false, x: 100, y: 60, w: 1200, h: 720 });
  expect(readFileSync(dataFile(first, 'window.json'), 'utf8')).toContain('"x":100.0');

  const second = await startLauncher({ monitors, appData: first.appData, runtimeDir: first.runtimeDir });
  await second.waitForWindow('main', 'show');
  expect(linesOf(second, (line) => 'clientSize' in line)[0].clientSize).toEqual({ width: 1200, height: 720 });
  await second.call('window', ['maximize']);
  await second.waitFor((line) => line.maximize === true, { what: 'the maximised window' });
  await closeWindow(second);
  expect(readJson(dataFile(first, 'window.json'))).toEqual({ ...saved, max: true });

  const third = await startLauncher({ monitors, appData: first.appData, runtimeDir: first.runtimeDir });
  const maximized = await third.waitFor((line) => line.maximize === true, { what: 'the maximised window' });
  const moved = linesOf(third, (line) => 'move' in line)[0];
  expect(third.driver.connections[0].lines.indexOf(moved)).toBeLessThan(
    third.driver.connections[0].lines.indexOf(maximized),
  );
});

test('a window.json that does not fit centres the window and is replaced at the next save', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ appData: dataFolderWith({ 'window.json': '[1,2]' }) });
  expect((await launcher.waitForWindow('main', 'move')).move).toEqual({ x: 320, y: 140 });
  await launcher.waitForWindow('main', 'show');
  expect(linesOf(launcher, (line) => 'maximize' in line)).toEqual([]);
  await closeWindow(launcher);
  expect(readJson(dataFile(launcher, 'window.json'))).toEqual({ max: false, x: 320, y: 140, w: 1280, h: 800 });
});

test('a window closed maximised before any bounds were saved opens centred and maximised', async ({
  startLauncher,
}) => {
  const first = await startLauncher();
  await first.waitForWindow('main', 'show');
  await first.call('window', ['maximize']);
  await first.waitFor((line) => line.maximize === true, { what: 'the maximised window' });
  await closeWindow(first);
  expect(readJson(dataFile(first, 'window.json'))).toEqual({ max: true });

  const second = await startLauncher({ appData: first.appData, runtimeDir: first.runtimeDir });
  expect((await second.waitForWindow('main', 'move')).move).toEqual({ x: 320, y: 140 });
  await second.waitFor((line) => line.maximize === true, { what: 'the maximised window' });
});

for (const [stored, minimised] of [
  [true, true],
  ['true', false],
  [1, false],
  [undefined, false],
]) {
  test(`--autostart with startMinimized ${JSON.stringify(stored)} ${minimised ? 'minimises' : 'shows'} the window`, async ({
    startLauncher,
  }) => {
    const config = stored === undefined ? {} : { startMinimized: stored };
    const launcher = await startLauncher({
      args: ['--no-update', '--autostart'],
      appData: dataFolderWith({ 'config.json': config }),
    });
    await launcher.waitForWindow('main', 'show');
    // The fallback's "ready" comes after 3 s and finds the window shown.
    await launcher.advanceClock(3000);
    await pause(200);
    await launcher.call('window', ['no such command']);
    expect(linesOf(launcher, (line) => 'show' in line)).toHaveLength(1);
    expect(linesOf(launcher, (line) => 'minimize' in line)).toHaveLength(minimised ? 1 : 0);
  });
}

test('startMinimized alone, without --autostart, shows the window', async ({ startLauncher }) => {
  const launcher = await startLauncher({ appData: dataFolderWith({ 'config.json': { startMinimized: true } }) });
  await launcher.waitForWindow('main', 'show');
  await launcher.call('window', ['no such command']);
  expect(linesOf(launcher, (line) => 'minimize' in line)).toEqual([]);
});

test('the frame and the zoom come from the settings', async ({ startLauncher }) => {
  const plain = await startLauncher({
    appData: dataFolderWith({ 'config.json': { windowFrame: 'System', uiZoom: 1.005 } }),
  });
  expect((await plain.waitForWindow('main', 'created')).created.nativeFrame).toBe(false);
  await plain.waitForWindow('main', 'show');
  expect(linesOf(plain, (line) => 'zoom' in line)).toEqual([]);

  const system = await startLauncher({
    appData: dataFolderWith({ 'config.json': { windowFrame: 'system', uiZoom: 1.25 } }, 'Zweite Daten'),
  });
  expect((await system.waitForWindow('main', 'created')).created.nativeFrame).toBe(true);
  expect((await system.waitForWindow('main', 'zoom')).zoom).toBe(1.25);
});

test('the page stays on the UI server: links leave only for the browser, and no second window opens', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher();
  const opened = await launcher.waitForWindow('main', 'open');
  const local = new URL(opened.open).origin;
  for (const [address, allowed] of [
    [`${local}/index.html#news`, true],
    ['about:blank', true],
    [`${local}?x=1`, false],
    ['http://example.test/', false],
    ['mailto:someone@example.test', false],
  ]) {
    await launcher.send({ window: 'main', navigate: address });
    const answer = await launcher.waitFor((line) => line.navigation === address, { what: `the answer for ${address}` });
    expect(answer.allowed, address).toBe(allowed);
  }
  await launcher.send({ window: 'main', newWindow: 'http://example.test/' });
  await launcher.call('window', ['no such command']);
  expect(launcher.driver.connections[0].lines.filter((line) => 'created' in line)).toHaveLength(1);
});

// Another version holds the launchers' common name; on Linux that is a shared lock on a file, which `flock` can take.
const commonNameHeld = (runtimeDir) =>
  spawnSync('flock', ['-n', '-x', join(runtimeDir, 'mirn-Local_QuarlixLauncher.lock'), 'true']).status !== 0;

/** Another version's process holding the common name; resolves once it really holds it. */
async function holdCommonName(runtimeDir, seconds) {
  mkdirSync(runtimeDir, { recursive: true, mode: 0o700 });
  const holder = spawn('flock', ['-s', join(runtimeDir, 'mirn-Local_QuarlixLauncher.lock'), 'sleep', String(seconds)]);
  await expect.poll(() => commonNameHeld(runtimeDir), { intervals: [20] }).toBe(true);
  return holder;
}

test.describe('beside another version', () => {
  test.beforeEach(({ project }) => test.skip(project.platform !== 'linux', 'the name is taken with flock'));

  test('that ends, the launcher goes on at once and holds the common name', async ({ startLauncher }) => {
    const runtimeDir = test.info().outputPath('run');
    const other = await holdCommonName(runtimeDir, 1);
    const appData = dataFolderWith({ 'logs/running.flag': String(Date.now() - 1000) });
    const before = Date.now();
    const launcher = await startLauncher({ appData, runtimeDir });
    await launcher.waitForWindow('main', 'show');
    expect(Date.now() - before).toBeLessThan(4000);
    expect(commonNameHeld(runtimeDir)).toBe(true);
    // The other launcher left its marker behind, so this start reports it.
    expect(await launcher.call('crashPending')).toMatchObject({ kind: 'exit' });
    other.kill();
  });

  test('that stays, the launcher goes on after 8 s and does not take its running marker for a crash', async ({
    startLauncher,
  }) => {
    test.setTimeout(40_000);
    const runtimeDir = test.info().outputPath('run');
    const other = await holdCommonName(runtimeDir, 30);
    const appData = dataFolderWith({ 'logs/running.flag': String(Date.now() - 1000) });
    const before = Date.now();
    const launcher = await startLauncher({ appData, runtimeDir, timeout: 20_000 });
    await launcher.waitForWindow('main', 'show');
    expect(Date.now() - before).toBeGreaterThanOrEqual(8000);
    expect(await launcher.call('crashPending')).toBeNull();
    await closeWindow(launcher);
    other.kill();
  });
});

test('an unusable deployment file is reported at start, and the launcher still opens', async ({ startLauncher }) => {
  const missing = test.info().outputPath('no-such-deployment.json');
  const launcher = await startLauncher({ environment: { QUARLIX_DEPLOYMENT: missing } });
  const box = await launcher.waitFor((line) => 'errorBox' in line, { what: 'the error box' });
  expect(box.errorBox).toMatch(/^deployment file: /);
  await launcher.waitForWindow('main', 'show');
  expect(readFileSync(dataFile(launcher, 'logs/launcher.log'), 'utf8')).toContain(box.errorBox);
});

test('the page being ready times the start, once', async ({ startLauncher }) => {
  const launcher = await startLauncher();
  await launcher.waitForWindow('main', 'show');
  await expect.poll(async () => (await launcher.call('perfSummary')).launcher?.count ?? 0).toBe(1);
  await launcher.request('uiReady');
  expect((await launcher.call('perfSummary')).launcher.count).toBe(1);
  expect(readJson(dataFile(launcher, 'perf.json')).launcher[0].ms).toBeLessThan(60_000);
});

test('the start writes the brand file from the settings @system', async ({ startLauncher }) => {
  const appData = dataFolderWith({ 'config.json': { brand: 'tesmoor' } });
  const launcher = await startLauncher({ appData });
  await launcher.waitForWindow('main', 'show');
  expect(readJson(dataFile(launcher, 'brand.json'))).toMatchObject({ brand: 'tesmoor', updated: expect.any(Number) });
});
