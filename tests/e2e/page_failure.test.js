import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { expect, test } from './kit/fixtures.js';
import { freshFolder } from './kit/launcher.js';

// A page whose process ends or hangs: loaded again once, and on a second failure within a minute a window with the
// system's frame, so that the player can still close it.

const run = promisify(execFile);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const logOf = (appData) => join(appData, '.quarlix-launcher/logs/launcher.log');
const readLog = (appData) => (existsSync(logOf(appData)) ? readFileSync(logOf(appData), 'utf8') : '');

test('a failed page is loaded again and says so; failing again within a minute gives the frame and no reload', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher();
  await launcher.waitForWindow('main', 'show');
  const opens = () =>
    launcher.driver.connections[0].lines.filter((line) => line.window === 'main' && 'open' in line).length;

  // Back means that the new document said it is ready; only then may the next failure come.
  const backs = () => readLog(launcher.appData).split('page: back after loading it again').length - 1;

  await launcher.send({ window: 'main', pageFailed: 'ended' });
  await expect.poll(opens).toBe(2);
  await expect.poll(backs).toBe(1);
  const toast = await (await launcher.document()).waitForEvent('toast');
  expect(toast.data.text).toBe('The page stopped unexpectedly and was loaded again.');

  // A minute on, a failure counts as the first again.
  await launcher.advanceClock(61_000);
  await launcher.send({ window: 'main', pageFailed: 'unresponsive' });
  await expect.poll(opens).toBe(3);
  await expect.poll(backs).toBe(2);
  await launcher.send({ window: 'main', pageFailed: 'ended' });
  await launcher.waitForWindow('main', 'nativeFrame');
  const box = await launcher.waitFor((line) => 'errorBox' in line, { what: 'the error box' });
  expect(box.errorBox).toContain('so that you can close it');
  expect(opens()).toBe(3);
  // Once framed, a failure is only logged: no reload and no second message.
  await launcher.send({ window: 'main', pageFailed: 'unresponsive' });
  await expect.poll(() => readLog(launcher.appData)).toContain('the window has its system frame already');
  expect(opens()).toBe(3);
  expect(launcher.driver.connections[0].lines.filter((line) => 'errorBox' in line)).toHaveLength(1);
  const pageLines = readLog(launcher.appData)
    .split('\n')
    .filter((line) => line.includes('page: '))
    .map((line) => line.slice(line.indexOf('page: ')));
  expect(pageLines).toEqual([
    "page: the page's process ended - loading it again",
    'page: back after loading it again',
    "page: the page's process stopped answering and was ended - loading it again",
    'page: back after loading it again',
    "page: the page's process ended - giving the window its system frame, so that it can be closed",
    "page: the page's process stopped answering and was ended - the window has its system frame already",
  ]);

  await launcher.send({ window: 'main', close: true });
  expect((await launcher.waitForExit()).code).toBe(0);
});

test("without its browser the page cannot come back: the frame at once, told in the launcher's language", async ({
  startLauncher,
}) => {
  // The system's language plays no part: the launcher's own setting is the page's.
  for (const [lang, system, words] of [
    ['en', 'de_DE.UTF-8', 'so that you can close it'],
    ['de', 'C.UTF-8', 'damit du es schließen kannst'],
  ]) {
    const appData = join(freshFolder(), 'App Daten');
    mkdirSync(join(appData, '.quarlix-launcher'), { recursive: true });
    writeFileSync(join(appData, '.quarlix-launcher', 'ui-state.json'), JSON.stringify({ 'quarlix.lang': lang }));
    const launcher = await startLauncher({
      appData,
      environment: { LANG: system, LC_ALL: undefined, LC_MESSAGES: undefined },
    });
    await launcher.waitForWindow('main', 'show');
    await launcher.send({ window: 'main', pageFailed: 'host' });
    await launcher.waitForWindow('main', 'nativeFrame');
    const box = await launcher.waitFor((line) => 'errorBox' in line, { what: 'the error box' });
    expect(box.errorBox).toContain(words);
    await launcher.send({ window: 'main', close: true });
    expect((await launcher.waitForExit()).code).toBe(0);
  }
});

// The real window, on a display: its page runs in a WebKitWebProcess below the client, which the test ends.

const parentOf = (pid) => {
  try {
    return Number(readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
  } catch {
    return 0;
  }
};

const isBelow = (pid, ancestor) => {
  for (let at = parentOf(pid), hops = 0; at > 1 && hops < 8; at = parentOf(at), hops++)
    if (at === ancestor) return true;
  return false;
};

function webProcesses(client) {
  return readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .map(Number)
    .filter((pid) => {
      try {
        return readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces') && isBelow(pid, client.pid);
      } catch {
        return false;
      }
    });
}

async function until(what, found) {
  for (let round = 0; round < 600; round++) {
    const value = await found();
    if (value) return value;
    await pause(100);
  }
  throw new Error(`no ${what} within a minute`);
}

const x11 = async (client, tool, args) =>
  (await run(tool, args, { env: { ...process.env, DISPLAY: client.display } })).stdout.trim();

async function frameTop(client, window) {
  const text = await x11(client, 'xprop', ['-id', window, '_NET_FRAME_EXTENTS']).catch(() => '');
  const match = text.match(/=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)/);
  return match ? Number(match[3]) : 0;
}

test('the real window: an ended page comes back, and a second end leaves a framed window that closes', async ({
  startClient,
  project,
}) => {
  test.skip(project.platform !== 'linux', 'the GTK program is Linux only');
  test.setTimeout(120_000);
  const client = await startClient();
  const [window] = await client.waitForWindow('MirnClient');
  expect(await frameTop(client, window)).toBe(0);

  const first = await until('web process', () => webProcesses(client)[0]);
  process.kill(first, 'SIGKILL');
  await until('page back', () => readLog(client.appData).includes('page: back after loading it again'));
  const second = await until('new web process', () => webProcesses(client).find((pid) => pid !== first));
  process.kill(second, 'SIGKILL');
  await until('frame', () => readLog(client.appData).includes('giving the window its system frame'));
  await until('framed window', async () => (await frameTop(client, window)) > 0);

  // The native message first, then the window, by the window manager's close as a player's click would.
  const named = await until('message', async () => {
    const ids = (await x11(client, 'xdotool', ['search', '--onlyvisible', '--name', '^Mirn Client$']).catch(() => ''))
      .split('\n')
      .filter((id) => id && id !== window);
    return ids[0];
  });
  await x11(client, 'wmctrl', ['-i', '-c', `0x${Number(named).toString(16)}`]);
  await x11(client, 'wmctrl', ['-i', '-c', `0x${Number(window).toString(16)}`]);
  expect((await client.exited).code).toBe(0);
});
