import { execFile, spawn } from 'node:child_process';
import { readdirSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { expect, test } from './kit/fixtures.js';
import { freshFolder } from './kit/launcher.js';
import { endLeftovers, leftoverError } from './kit/leftovers.js';

// The test kit against the launcher itself: if these fail, look at the kit before the feature tests.

const run = promisify(execFile);

test('by requests alone, the window opens hidden, shows once ready and answers requests @system', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher();
  const created = await launcher.waitForWindow('main', 'created');
  expect(created.created).toMatchObject({ title: 'Mirn Client', width: 1280, height: 800, minWidth: 1100 });
  const opened = await launcher.waitForWindow('main', 'open');
  expect(opened.open).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/index\.html$/);

  // The start script's own `uiReady` is what shows the window.
  await launcher.waitForWindow('main', 'show');
  const unknown = await launcher.request('noSuchMethod', [1, 'zwei']);
  expect(unknown).toMatchObject({ ok: false });

  await launcher.call('window', ['maximize']);
  await launcher.waitFor((line) => line.window === 'main' && line.maximize === true, { what: 'the maximised window' });
  const document = await launcher.document();
  await document.waitForEvent('window', (data) => data.maximized === true && data.fullscreen === false);

  await launcher.advanceClock(60_000);
  // The fresh data folder, whose name has a blank and an umlaut, is the one the program took.
  expect(readdirSync(launcher.appData)).not.toEqual([]);
  expect(document.scriptErrors).toEqual([]);
  expect(launcher.driver.errors).toEqual([]);
});

test('the simulated monitor is the one the test gives, scale included', async ({ startLauncher }) => {
  const launcher = await startLauncher({ monitors: [{ bounds: [0, 0, 2880, 1620], scale: 1.5 }] });
  // Centred: 1280 x 800 logical pixels are 1920 x 1200 physical ones.
  const moved = await launcher.waitForWindow('main', 'move');
  expect(moved.move).toEqual({ x: 480, y: 210 });
});

test('a message from a foreign document gets no answer, while the page still does @system', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher();
  await launcher.waitForWindow('main', 'show');
  const document = await launcher.document();
  await launcher.message(JSON.stringify({ id: 900, method: 'noSuchMethod', args: null }), 'https://example.test/');
  await launcher.message(JSON.stringify({ id: 901, method: 'noSuchMethod', args: null }));
  await document.waitForEvent('rpc', (data) => data.id === 901);
  expect(document.events.lines.filter((event) => event.type === 'rpc' && event.data.id === 900)).toEqual([]);
});

test('without a driver, the window cannot be opened and the program says why @system', async ({ startLauncher }) => {
  const launcher = await startLauncher({ environment: { QUARLIX_DRIVER_PORT: undefined } });
  const exit = await launcher.waitForExit();
  expect(exit.code).toBe(0);
  expect(launcher.stderr).toContain('The window could not be opened: the headless host needs a test driver');
});

for (const [how, end] of [
  ['the end of the session', (launcher) => launcher.send({ sessionEnd: true })],
  ['closing the window', (launcher) => launcher.send({ window: 'main', close: true })],
  ['SIGTERM', (launcher) => process.kill(launcher.child.pid, 'SIGTERM')],
]) {
  test(`${how} ends the launcher with code 0 @system`, async ({ startLauncher, project }) => {
    test.skip(how === 'SIGTERM' && project.platform === 'wine', 'Windows programs get no signals');
    const launcher = await startLauncher();
    await launcher.waitForWindow('main', 'show');
    await end(launcher);
    expect((await launcher.waitForExit()).code).toBe(0);
  });
}

test('a file dialog is answered by the test, and a navigation by the program @system', async ({
  startLauncher,
  project,
}) => {
  const jar = project.platform === 'wine' ? 'C:\\Mods\\Mirn Müde.jar' : '/tmp/Mods/Mirn Müde.jar';
  const asked = [];
  const launcher = await startLauncher({ fileDialog: (question) => asked.push(question) && jar });
  await launcher.waitForWindow('main', 'show');
  expect(await launcher.call('pickJar')).toBe(jar);
  expect(asked).toMatchObject([{ title: 'Mirn Client jar', filters: [{ pattern: '*.jar' }] }]);

  launcher.fileDialog = () => null;
  expect(await launcher.call('pickJar')).toBe('');

  await launcher.send({ window: 'main', navigate: 'https://example.test/' });
  const answer = await launcher.waitForWindow('main', 'navigation');
  expect(answer).toMatchObject({ navigation: 'https://example.test/', allowed: false });
});

test('in Chromium, the real page loads, posts its messages and gets the replies', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true });
  await launcher.waitForWindow('main', 'show');
  const document = await launcher.document();
  expect(await document.page.title()).not.toBe('');
  const reply = await launcher.request('noSuchMethod');
  expect(reply).toMatchObject({ ok: false });
});

test('the real window opens on a display, with its class and title', async ({ startClient, project }, testInfo) => {
  test.skip(project.platform !== 'linux', 'the GTK program is Linux only');
  const client = await startClient();
  const [window] = await client.waitForWindow('MirnClient');
  const { stdout: title } = await run('xdotool', ['getwindowname', window], {
    env: { ...process.env, DISPLAY: client.display },
  });
  expect(title.trim()).toBe('Mirn Client');
  const picture = await client.screenshot(testInfo.outputPath('window.png'));
  const { stdout: colours } = await run('identify', ['-format', '%k', picture]);
  expect(Number(colours)).toBeGreaterThan(1);
});

// The window manager moves and sizes the window while the launcher is stopped, so the launcher handles the quit
// before it has heard of either, as after a change in the last moment before a log-off.
test('the real window keeps its place and size across a restart, even when changed just before quitting', async ({
  startClient,
  project,
}) => {
  test.skip(project.platform !== 'linux', 'the GTK program is Linux only');
  const appData = freshFolder();
  const geometry = async (client, window) =>
    (await client.run('xdotool', ['getwindowgeometry', '--shell', window])).stdout;
  const placed = /X=200\nY=150\nWIDTH=1200\nHEIGHT=700/;
  try {
    const first = await startClient({ appData });
    const [window] = await first.waitForWindow();
    process.kill(first.pid, 'SIGSTOP');
    // Not xdotool's --sync, which takes a move that ends within 50 px of the old y as done at once.
    await first.run('xdotool', ['windowsize', window, 1200, 700]);
    await first.run('xdotool', ['windowmove', window, 200, 150]);
    await expect.poll(() => geometry(first, window)).toMatch(placed);
    const quitting = first.quit();
    process.kill(first.pid, 'SIGCONT');
    expect(await quitting).toBe(0);

    const second = await startClient({ appData });
    const [again] = await second.waitForWindow();
    expect(await geometry(second, again)).toMatch(placed);
  } finally {
    rmSync(appData, { recursive: true, force: true });
  }
});

test('the real window, closed while maximised before any bounds were saved, comes back maximised', async ({
  startClient,
  project,
}) => {
  test.skip(project.platform !== 'linux', 'the GTK program is Linux only');
  const appData = freshFolder();
  const maximised = async (client, window) => {
    const { stdout } = await client.run('xprop', ['-id', window, '_NET_WM_STATE']);
    return stdout.includes('_NET_WM_STATE_MAXIMIZED_HORZ');
  };
  try {
    const first = await startClient({ appData });
    const [window] = await first.waitForWindow();
    await first.run('wmctrl', ['-i', '-r', window, '-b', 'add,maximized_vert,maximized_horz']);
    await expect.poll(() => maximised(first, window)).toBe(true);
    expect(await first.quit()).toBe(0);
    const saved = JSON.parse(readFileSync(join(appData, '.quarlix-launcher', 'window.json'), 'utf8'));
    expect(saved).toEqual({ max: true });

    const second = await startClient({ appData });
    const [again] = await second.waitForWindow();
    await expect.poll(() => maximised(second, again)).toBe(true);
  } finally {
    rmSync(appData, { recursive: true, force: true });
  }
});

// What a test leaves running: ours carry the test's data folder in their environment, whoever their parent is now.
test.describe('a process that a test leaves behind', () => {
  test.describe.configure({ mode: 'serial' });
  const strays = [];
  /** A process like a game that outlived its launcher, detached from this worker. */
  const stray = (appData, name = 'sleep') => {
    const child = spawn('bash', ['-c', `exec -a '${name}' sleep 600`], {
      env: { ...process.env, APPDATA: appData },
      detached: true,
      stdio: 'ignore',
    });
    child.unref();
    strays.push(child.pid);
    return child.pid;
  };
  const alive = (pid) => {
    try {
      return !/^\d+ \(.*\) Z/s.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));
    } catch {
      return false;
    }
  };
  test.afterAll(() => {
    for (const pid of strays.splice(0)) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {}
    }
  });

  test('is found by its data folder and ended, while those of other tests and of Wine stay', async ({
    startLauncher,
  }) => {
    const launcher = await startLauncher();
    await launcher.waitForWindow('main', 'show');
    const own = stray(launcher.appData);
    // A test in another worker has a folder of its own; a Wine session serves every test of its prefix.
    const other = stray(`${launcher.appData}2`);
    const wine = stray(launcher.appData, 'C:\\windows\\system32\\services.exe');
    await expect.poll(() => alive(own) && alive(other) && alive(wine)).toBe(true);
    await launcher.stop();

    const left = await endLeftovers([launcher.appData], { grace: 300 });
    expect(left).toEqual([{ pid: own, command: 'sleep 600' }]);
    await expect.poll(() => alive(own)).toBe(false);
    expect([alive(other), alive(wine)]).toEqual([true, true]);
    expect(leftoverError(left).message).toBe(
      `the test left 1 process(es) running, which the kit ended:\n  ${own} sleep 600`,
    );
  });

  let left;
  test('fails its test', async ({ startLauncher }) => {
    test.fail(true, 'the kit ends the process at teardown and fails the test');
    const launcher = await startLauncher();
    await launcher.waitForWindow('main', 'show');
    left = stray(launcher.appData);
  });

  test('is gone after the test that it failed', () => {
    expect(left).toBeGreaterThan(0);
    expect(alive(left)).toBe(false);
  });
});
