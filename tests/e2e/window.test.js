import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { expect, test } from './kit/fixtures.js';

// The real window on a display.

const run = promisify(execFile);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

test.beforeEach(({ project }) => {
  test.skip(project.platform !== 'linux', 'the GTK program is Linux only');
});

const onDisplay = (client) => ({ env: { ...process.env, DISPLAY: client.display } });
const x11 = async (client, tool, args) => (await run(tool, args, onDisplay(client))).stdout.trim();

/** The window of the class, shown or not, once it exists. */
async function anyWindow(client) {
  for (;;) {
    const found = await x11(client, 'xdotool', ['search', '--class', 'MirnClient']).catch(() => '');
    if (found) return found.split('\n')[0];
    await pause(20);
  }
}

async function geometry(client, window) {
  const text = await x11(client, 'xwininfo', ['-id', window]);
  const value = (label) => Number(text.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
  return {
    x: value('Absolute upper-left X'),
    y: value('Absolute upper-left Y'),
    w: value('Width'),
    h: value('Height'),
  };
}

async function closeByWindowManager(client) {
  await x11(client, 'wmctrl', ['-c', 'Mirn Client']);
  expect((await client.exited).code).toBe(0);
}

test('the page reports itself ready through the channel, long before the fallback would show the window', async ({
  startClient,
}) => {
  const client = await startClient();
  const window = await anyWindow(client);
  const created = Date.now();
  await client.waitForWindow('MirnClient');
  // The fallback shows the window 3 s after start; the page's own `uiReady` comes as soon as it has loaded.
  expect(Date.now() - created).toBeLessThan(2500);
  expect(await x11(client, 'xdotool', ['getwindowname', window])).toBe('Mirn Client');
});

test('the placement survives a restart, and a clean exit removes the crash marker', async ({ startClient }) => {
  const appData = test.info().outputPath('App Daten ü');
  const first = await startClient({ appData });
  const [window] = await first.waitForWindow('MirnClient');
  await x11(first, 'xdotool', ['windowsize', '--sync', window, 1150, 700]);
  await x11(first, 'xdotool', ['windowmove', '--sync', window, 100, 60]);
  const placed = await geometry(first, window);
  expect(existsSync(join(appData, '.quarlix-launcher/logs/running.flag'))).toBe(true);
  await closeByWindowManager(first);
  expect(existsSync(join(appData, '.quarlix-launcher/logs/running.flag'))).toBe(false);
  const saved = JSON.parse(readFileSync(join(appData, '.quarlix-launcher/window.json'), 'utf8'));
  expect(saved).toMatchObject({ max: false, w: 1150, h: 700 });

  const second = await startClient({ appData });
  const [again] = await second.waitForWindow('MirnClient');
  expect(await geometry(second, again)).toEqual(placed);
});

test('a second start raises the first window and ends', async ({ startClient }) => {
  const folder = test.info().outputPath('zweimal');
  mkdirSync(folder, { mode: 0o700 });
  const shared = { appData: join(folder, 'App Daten'), environment: { XDG_RUNTIME_DIR: folder } };
  const first = await startClient(shared);
  const [window] = await first.waitForWindow('MirnClient');
  await x11(first, 'xdotool', ['windowminimize', '--sync', window]);

  const second = await startClient({ ...shared, environment: { ...shared.environment, DISPLAY: first.display } });
  expect((await second.exited).code).toBe(0);
  await first.waitForWindow('MirnClient');
  expect(await x11(first, 'xdotool', ['search', '--class', 'MirnClient'])).toBe(window);
});

test('a console beside a game that the player minimised stays, and closes once the game has ended', async ({
  startClient,
}) => {
  test.setTimeout(90_000);
  // The first client holds the display. A second one, ended on its own later, stands in for the game: a top-level
  // window of its own process, which X11 unmaps when minimised.
  const display = await startClient();
  await display.waitForWindow('MirnClient');
  const game = await startClient({ environment: { DISPLAY: display.display } });
  let gameWindow;
  for (let round = 0; !gameWindow && round < 100; round++) {
    for (const id of await game.waitForWindow('MirnClient')) {
      if (Number(await x11(game, 'xdotool', ['getwindowpid', id])) === game.pid) gameWindow = id;
    }
    await pause(50);
  }
  expect(gameWindow).toBeDefined();
  const appData = test.info().outputPath('Konsole ü');
  const data = join(appData, '.quarlix-launcher');
  mkdirSync(join(data, 'instances', 'alpha', 'logs'), { recursive: true });
  const profile = { id: 'alpha', name: 'Alpha Welt', mcVersion: '1.20.1', loader: 'vanilla', vanilla: true };
  writeFileSync(join(data, 'config.json'), JSON.stringify({ profiles: [{ memoryMb: 0, created: 1, ...profile }] }));
  const console = await startClient({
    appData,
    args: ['--console', '-profile', 'alpha', '-pid', String(game.pid), '-since', String(Date.now())],
    environment: { DISPLAY: display.display },
  });
  await console.waitForWindow('Mirn-client');
  // The console has seen the game's window once it has laid itself out against it.
  await pause(2000);
  await x11(game, 'xdotool', ['windowminimize', '--sync', gameWindow]);
  // Longer than the 5 s that a game's window may be gone before its console takes the game for ended, and the 3 s
  // in which it shows that end before it closes.
  const early = await Promise.race([console.exited, pause(12_000).then(() => 'still open')]);
  expect(early).toBe('still open');
  process.kill(game.pid, 'SIGKILL');
  expect((await console.exited).code).toBe(0);
});
