import { spawn } from 'node:child_process';
import { appendFileSync, mkdirSync, readdirSync, readFileSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from './kit/fixtures.js';

// The console window of one game, as its own process: start and refusals, placement, the requests, the log tail and
// the end, natively against a stand-in game process.

const PROFILE = { id: 'alpha', name: 'Alpha Welt', mcVersion: '1.20.1', loader: 'vanilla', vanilla: true };

function appDataWith(config) {
  const appData = test.info().outputPath(`App Daten ${Math.random().toString(36).slice(2)} ü`);
  const data = join(appData, '.quarlix-launcher');
  mkdirSync(join(data, 'instances', PROFILE.id, 'logs'), { recursive: true });
  writeFileSync(join(data, 'config.json'), JSON.stringify(config));
  return { appData, instance: join(data, 'instances', PROFILE.id) };
}

const seeded = (extra = {}) =>
  appDataWith({ profiles: [{ memoryMb: 0, created: 1, ...PROFILE }], selectedProfile: PROFILE.id, ...extra });

// A process that stands in for the game until it is ended.
const games = [];
function startGame() {
  const game = spawn(process.execPath, ['-e', 'setInterval(() => {}, 1000)'], { stdio: 'ignore' });
  games.push(game);
  return game;
}
test.afterEach(() => {
  for (const game of games.splice(0)) game.kill('SIGKILL');
});

const consoleArgs = (pid, since = Date.now()) => [
  '--console',
  '-profile',
  PROFILE.id,
  '-pid',
  String(pid),
  '-since',
  String(since),
];

async function startConsole(startLauncher, { args, folders = seeded(), ...options } = {}) {
  const launcher = await startLauncher({ appData: folders.appData, args, ...options });
  return { launcher, instance: folders.instance };
}

test('a console without a game or a known profile ends at once and shows nothing @system', async ({
  startLauncher,
}) => {
  const cases = [
    ['--console', '-profile', PROFILE.id],
    ['--console', '-profile', PROFILE.id, '-pid', '0'],
    ['--console', '-profile', PROFILE.id, '-pid', 'abc'],
    ['--console', '-profile', PROFILE.id, '-pid', '-5'],
    ['--console', '-profile', PROFILE.id, '-pid'],
    ['--console', '-profile', 'nobody', '-pid', '4242'],
    ['--console', '-pid', '4242'],
  ];
  for (const args of cases) {
    const { launcher } = await startConsole(startLauncher, { args });
    expect((await launcher.waitForExit()).code, args.join(' ')).toBe(0);
    const lines = launcher.driver.connections.flatMap((c) => c.lines);
    expect(
      lines.filter((line) => 'created' in line),
      args.join(' '),
    ).toEqual([]);
  }
});

test('the console opens frameless on its own page and is centred on the one monitor @system', async ({
  startLauncher,
}) => {
  const game = startGame();
  // The first -pid counts; a -since that is no number gives 0.
  const args = ['--console', '-profile', PROFILE.id, '-pid', String(game.pid), '-pid', '0', '-since', 'soon'];
  const { launcher } = await startConsole(startLauncher, { args });
  const created = await launcher.waitForWindow('console', 'created');
  expect(created.created).toMatchObject({
    title: 'Mirn Console - Alpha Welt',
    width: 1218,
    height: 951,
    minWidth: 760,
    minHeight: 480,
    nativeFrame: false,
    resizable: true,
  });
  const open = await launcher.waitForWindow('console', 'open');
  expect(open.open).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/console\.html$/);
  // 1218 x 951 centred on the work area of 1920 x 1040.
  expect((await launcher.waitForWindow('console', 'move')).move).toEqual({ x: 351, y: 44 });
  await launcher.waitForWindow('console', 'show');
  const info = await (await launcher.document('console')).request('consoleInfo');
  expect(info.data.name).toBe('Alpha Welt');
  expect(info.data.startedAt).toBeGreaterThan(Date.now() - 60_000);
});

test('with two monitors the console goes to the one that the game is not on, cut to its work area', async ({
  startLauncher,
}) => {
  const game = startGame();
  const monitors = [
    { bounds: [0, 0, 1920, 1080], scale: 1 },
    { bounds: [1920, 0, 1280, 720], scale: 1 },
  ];
  const { launcher } = await startConsole(startLauncher, { args: consoleArgs(game.pid), monitors });
  // 1218 wide fits; 951 is cut to the work area's 680.
  expect((await launcher.waitForWindow('console', 'move')).move).toEqual({ x: 1920 + 31, y: 0 });
  expect((await launcher.waitForWindow('console', 'clientSize')).clientSize).toEqual({ width: 1218, height: 680 });
});

test('the console answers its page alone, by its own rules', async ({ startLauncher }) => {
  const game = startGame();
  const since = Date.now() - 5000;
  const { launcher } = await startConsole(startLauncher, {
    args: consoleArgs(game.pid, since),
    folders: seeded({ theme: { accent: '#ff0000' } }),
  });
  const page = await launcher.document('console');
  const ask = async (method, args) => (await page.request(method, args)).data;
  const reply = (method, args) => page.request(method, args);

  expect(await ask('consoleInfo')).toEqual({ name: 'Alpha Welt', theme: { accent: '#ff0000' }, startedAt: since });
  expect(await reply('nothing')).toEqual({ id: expect.any(Number), ok: false, data: null, error: 'unknown call' });
  expect((await reply('win', ['fullscreen'])).error).toBe('unknown window action');
  expect(await reply('win', ['resize', 9])).toMatchObject({ ok: true, data: null });
  expect(await ask('fullscreen')).toBe(false);
  expect(await ask('openCrash')).toBe(null);
  for (const link of [
    'http://discord.gg/x',
    'https://discord.gg:443/x',
    'https://www.discord.gg/',
    'https://x.test/',
  ]) {
    expect((await reply('openUrl', [link])).error, link).toBe('link not allowed');
  }
  const first = await ask('procStats');
  expect(first).toMatchObject({ cpu: -1, bridge: 'External' });
  expect(first.mem).toBeGreaterThan(0);
  await new Promise((resolve) => setTimeout(resolve, 300));
  const second = await ask('procStats');
  expect(second.cpu).toBeGreaterThanOrEqual(0);
  expect(second.cpu).toBeLessThanOrEqual(100);

  // A body that is JSON but no object is answered under id 0; one that is no JSON, or from elsewhere, is not.
  const from = page.events.lines.length;
  await launcher.message('"just text"', undefined, 'console');
  await launcher.message('{not json', undefined, 'console');
  await launcher.message(JSON.stringify({ id: 77, method: 'consoleInfo' }), 'https://evil.example/', 'console');
  await launcher.message(JSON.stringify({ id: 78, method: 'nothing' }), undefined, 'console');
  // Each request of the console runs on a thread of its own, so the two replies may come in either order.
  const replies = () =>
    page.events.lines
      .slice(from)
      .filter((e) => e.type === 'rpc')
      .map((e) => e.data)
      .sort((a, b) => a.id - b.id);
  await expect.poll(() => replies().length).toBeGreaterThanOrEqual(2);
  expect(replies()).toEqual([
    { id: 0, ok: false, data: null, error: 'unknown call' },
    { id: 78, ok: false, data: null, error: 'unknown call' },
  ]);
});

test('the console follows a fresh latest.log from its first byte, in whole lines, and ignores a stale one', async ({
  startLauncher,
}) => {
  const game = startGame();
  const folders = seeded();
  const log = join(folders.instance, 'logs', 'latest.log');
  writeFileSync(log, 'old line\n');
  const old = (Date.now() - 60_000) / 1000;
  utimesSync(log, old, old);
  const { launcher } = await startConsole(startLauncher, { args: consoleArgs(game.pid), folders });
  const page = await launcher.document('console');
  await new Promise((resolve) => setTimeout(resolve, 800));
  expect(page.events.lines.filter((e) => e.type === 'gameLog')).toEqual([]);

  // "é" is split between two writes.
  const word = Buffer.from('Caf\u00e9 open\r\n');
  appendFileSync(log, word.subarray(0, 4));
  const lines = [];
  const collect = (event) => event.type === 'gameLog' && lines.push(...event.data.lines);
  await page.waitForEvent('gameLog');
  appendFileSync(log, word.subarray(4));
  // 1.7 prints the session, which the console shows, copies and exports only without its token.
  appendFileSync(log, '[Client thread/INFO]: (Session ID is token:eyJhbGciOi.secret:5c6d7e8f)\n');
  appendFileSync(log, `${Array.from({ length: 450 }, (_, i) => `<b>line ${i}</b>`).join('\n')}\n`);
  await page.waitForEvent('gameLog', (data) => data.lines.includes('<b>line 449</b>'));
  for (const event of page.events.lines) collect(event);
  expect(lines.slice(0, 3)).toEqual([
    'old line',
    'Caf\u00e9 open',
    '[Client thread/INFO]: (Session ID is token:[redacted]:5c6d7e8f)',
  ]);
  expect(lines).toHaveLength(453);
});

test('a clean end closes the console by itself; a crash report of this run keeps it open', async ({
  startLauncher,
}) => {
  for (const crash of [false, true]) {
    const game = startGame();
    const since = Date.now() - 1000;
    const folders = seeded();
    const reports = join(folders.instance, 'crash-reports');
    mkdirSync(reports, { recursive: true });
    writeFileSync(join(reports, 'crash-old.txt'), 'old');
    const old = (since - 60_000) / 1000;
    utimesSync(join(reports, 'crash-old.txt'), old, old);
    const { launcher } = await startConsole(startLauncher, { args: consoleArgs(game.pid, since), folders });
    const page = await launcher.document('console');
    if (crash) writeFileSync(join(reports, 'crash-new.txt'), '---- Minecraft Crash Report ----');
    game.kill('SIGKILL');
    const ended = await page.waitForEvent('gameEnded');
    expect(ended.data.crash, String(crash)).toBe(crash);
    if (!crash) {
      expect((await launcher.waitForExit()).code).toBe(0);
      continue;
    }
    expect((await page.request('openCrash')).ok).toBe(false);
    const { code } = await Promise.race([
      launcher.exited,
      new Promise((resolve) => setTimeout(() => resolve({ code: 'running' }), 4000)),
    ]);
    expect(code).toBe('running');
  }
});

test('the console stop ends the game and leaves the marker of that run', async ({ startLauncher }) => {
  const game = startGame();
  const folders = seeded();
  const { launcher } = await startConsole(startLauncher, { args: consoleArgs(game.pid), folders });
  const page = await launcher.document('console');
  expect(await page.request('stopGame')).toMatchObject({ ok: true, data: null });
  await page.waitForEvent('gameEnded');
  expect(readdirSync(join(folders.instance, 'logs'))).toContain('.console-stop');
});

test('a server join in the console keeps a setting that the launcher changed meanwhile', async ({ startLauncher }) => {
  const game = startGame();
  const folders = seeded();
  const settingsFile = join(folders.appData, '.quarlix-launcher', 'config.json');
  const log = join(folders.instance, 'logs', 'latest.log');
  // The game started a moment before it wrote its first line.
  const since = Date.now() - 1000;
  writeFileSync(log, '[12:00:00] [Render thread/INFO]: Setting user: AdaBuilds\n');
  const { launcher } = await startConsole(startLauncher, { args: consoleArgs(game.pid, since), folders });
  const page = await launcher.document('console');
  await page.waitForEvent('gameLog');
  const changed = { ...JSON.parse(readFileSync(settingsFile, 'utf8')), brand: 'tesmoor' };
  writeFileSync(settingsFile, JSON.stringify(changed));
  appendFileSync(log, '[12:00:01] [Render thread/INFO]: Connecting to play.example.net, 25565\n');
  await page.waitForEvent('gameLog', (data) => data.lines.some((line) => line.includes('Connecting to')));
  await new Promise((resolve) => setTimeout(resolve, 500));
  expect(JSON.parse(readFileSync(settingsFile, 'utf8'))).toEqual(changed);
});
