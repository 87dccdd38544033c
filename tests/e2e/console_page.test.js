import { spawn } from 'node:child_process';
import { appendFileSync, existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from './kit/fixtures.js';
import { standIn } from './kit/page.js';

// The console page in Chromium against a real console process. Its events come through the page's event entry as
// the process sends them; `procStats` and `stopGame` answer from a stand-in in the page.

const PROFILE = { id: 'alpha', name: 'Alpha Welt', mcVersion: '1.20.1', loader: 'vanilla', vanilla: true };
const games = [];
test.afterEach(() => {
  for (const game of games.splice(0)) game.kill('SIGKILL');
});

/** `startedAfterLog`: the game started that many ms after `log` was last written, else a minute before now. */
async function consolePage(startLauncher, { language = 'en', log = '', startedAfterLog = null } = {}) {
  const appData = test.info().outputPath(`App Daten ${Math.random().toString(36).slice(2)} ü`);
  const data = join(appData, '.quarlix-launcher');
  const logs = join(data, 'instances', PROFILE.id, 'logs');
  mkdirSync(logs, { recursive: true });
  if (log) writeFileSync(join(logs, 'latest.log'), log);
  writeFileSync(join(data, 'config.json'), JSON.stringify({ profiles: [{ memoryMb: 0, created: 1, ...PROFILE }] }));
  const game = spawn(process.execPath, ['-e', 'setInterval(() => {}, 1000)'], { stdio: 'ignore' });
  games.push(game);
  const since =
    startedAfterLog === null
      ? Date.now() - 65_000
      : Math.round(statSync(join(logs, 'latest.log')).mtimeMs) + startedAfterLog;
  const args = ['--console', '-profile', PROFILE.id, '-pid', String(game.pid), '-since', String(since)];
  const launcher = await startLauncher({ page: true, appData, args });
  const { page } = await launcher.document('console');
  await page.addInitScript((lang) => localStorage.setItem('quarlix.lang', lang), language);
  // The page asks for the game's figures every 2 s; each answer waits for a test to give it, so that none comes
  // from the core and the next cannot replace one that the test has not read yet.
  const { answer, calls, release, send } = await standIn(page, { beforeLoad: true, replies: { procStats: 'hold' } });
  await page.reload();
  await expect(page.locator('#cwTitle')).toHaveText(
    language === 'de' ? 'Alpha Welt - Mirn-Konsole' : 'Alpha Welt - Mirn Console',
  );
  return { launcher, page, send, answer, release, calls, log: join(logs, 'latest.log') };
}

const rows = (page) =>
  page
    .locator('#cwView .con-row')
    .evaluateAll((list) =>
      list.map(
        (row) =>
          `${row.className.replace('con-row', '').trim()}|${[...row.children].map((part) => part.textContent).join(' ')}`,
      ),
    );

test('the log shows each line as text with its source and level, filtered, searched, paused and capped', async ({
  startLauncher,
}) => {
  const { page, send } = await consolePage(startLauncher);
  await expect(page.locator('#cwView')).toHaveText('Waiting for Minecraft…');
  await expect(page.locator('#cwSub')).toHaveText('Running');
  await send('gameLog', {
    lines: [
      '[Launcher] Preparing Alpha',
      '[12:00:00] [Render thread/WARN]: careful',
      '\tat net.example.Foo.bar(Foo.java:1)',
      '<img src=x onerror="window.__hit=1">',
      'java.lang.NullPointerException: boom',
    ],
  });
  expect(await rows(page)).toEqual([
    '|HOST Preparing Alpha',
    'lvl-warn|PROC [12:00:00] [Render thread/WARN]: careful',
    'lvl-error|PROC \tat net.example.Foo.bar(Foo.java:1)',
    '|PROC <img src=x onerror="window.__hit=1">',
    'lvl-error|PROC java.lang.NullPointerException: boom',
  ]);
  expect(await page.evaluate(() => window.__hit)).toBeUndefined();

  await page.getByRole('tab', { name: 'Process' }).click();
  expect(await page.locator('#cwView .src-host').count()).toBe(0);
  await page.getByRole('tab', { name: 'Launcher' }).click();
  expect(await rows(page)).toEqual(['|HOST Preparing Alpha']);
  await page.getByRole('tab', { name: 'All' }).click();
  await page.locator('#cwSearch').fill('  exception ');
  expect(await rows(page)).toEqual(['lvl-error|PROC java.lang.NullPointerException: boom']);
  await page.locator('#cwSearch').fill('nothing like it');
  await expect(page.locator('#cwView')).toHaveText('No lines match.');
  await page.locator('#cwSearch').fill('');

  await page.locator('#cwPause').check();
  await send('gameLog', { lines: ['while paused'] });
  expect(await page.locator('#cwView .con-row').count()).toBe(5);
  await page.locator('#cwPause').uncheck();
  expect(await page.locator('#cwView .con-row').count()).toBe(6);

  await send('gameLog', { lines: Array.from({ length: 6000 }, (_, i) => `flood ${i}`) });
  expect(await page.locator('#cwView .con-row').count()).toBe(6000);
  await expect(page.locator('#cwView .con-row').first()).toHaveText('PROCflood 0');

  const download = page.waitForEvent('download');
  await page.locator('#cwExport').click();
  const file = await download;
  expect(file.suggestedFilename()).toMatch(/^console-\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d\.txt$/);
  const text = readFileSync(await file.path(), 'utf8').split('\n');
  expect(text).toHaveLength(6000);
  expect(text[0]).toBe('PROC  flood 0');
});

test('a page that loads after the first lines were read shows them, and each later line once', async ({
  startLauncher,
}) => {
  const { page, log } = await consolePage(startLauncher, {
    log: '[12:00:00] [main/INFO]: Setting user: AdaBuilds\n[12:00:01] [Render thread/INFO]: Sound engine started\n',
  });
  const shown = [
    '|PROC [12:00:00] [main/INFO]: Setting user: AdaBuilds',
    '|PROC [12:00:01] [Render thread/INFO]: Sound engine started',
  ];
  await expect.poll(() => rows(page)).toEqual(shown);
  // Loaded again once the process has read and sent them, as after a reload that recovers the page.
  await page.reload();
  await expect(page.locator('#cwTitle')).toHaveText('Alpha Welt - Mirn Console');
  await expect.poll(() => rows(page)).toEqual(shown);
  appendFileSync(log, '[12:00:02] [Render thread/INFO]: Connecting to play.example.net, 25565\n');
  await expect
    .poll(() => rows(page))
    .toEqual([...shown, '|PROC [12:00:02] [Render thread/INFO]: Connecting to play.example.net, 25565']);
  await new Promise((resolve) => setTimeout(resolve, 600));
  expect(await rows(page)).toHaveLength(3);
});

test("the previous game's log, written just before this start, shows only once the new game writes it", async ({
  startLauncher,
}) => {
  const { page, log } = await consolePage(startLauncher, {
    log: '[11:59:58] [Render thread/INFO]: Stopping!\n',
    startedAfterLog: 500,
  });
  // A few of the console's polls, each of which would have shown the old file.
  await new Promise((resolve) => setTimeout(resolve, 1000));
  await expect(page.locator('#cwView')).toHaveText('Waiting for Minecraft…');
  // The new game empties the file in place and writes more than it held, between two polls.
  writeFileSync(
    log,
    '[12:00:00] [main/INFO]: Setting user: AdaBuilds\n[12:00:01] [main/INFO]: Backend library: LWJGL\n',
  );
  await expect
    .poll(() => rows(page))
    .toEqual([
      '|PROC [12:00:00] [main/INFO]: Setting user: AdaBuilds',
      '|PROC [12:00:01] [main/INFO]: Backend library: LWJGL',
    ]);
});

test("a failed page is loaded again, framed on a second failure, and logged in the console's own log", async ({
  startLauncher,
}) => {
  const { launcher } = await consolePage(startLauncher);
  const file = join(launcher.appData, '.quarlix-launcher', 'logs', `console-${PROFILE.id}.log`);
  const pageLines = () =>
    (existsSync(file) ? readFileSync(file, 'utf8') : '')
      .split('\n')
      .filter((line) => line.includes('page: '))
      .map((line) => line.slice(line.indexOf('page: ')));
  await launcher.send({ window: 'console', pageFailed: 'ended' });
  await expect.poll(pageLines).toEqual(["page: the page's process ended - loading it again"]);
  await launcher.send({ window: 'console', pageFailed: 'unresponsive' });
  await launcher.waitForWindow('console', 'nativeFrame');
  expect(pageLines()).toEqual([
    "page: the page's process ended - loading it again",
    "page: the page's process stopped answering and was ended - giving the window its system frame, so that it can be closed",
  ]);
});

test('the numbers read as the game runs, and its end shows how it went', async ({ startLauncher }) => {
  const { page, send, release } = await consolePage(startLauncher);
  // -since lay 65 s before the start.
  await expect(page.locator('#cwTime')).toHaveText(/^00:01:[0-5]\d$/);
  const figures = (data) => expect.poll(() => release('procStats', data)).toBe(true);
  await figures({ cpu: -1, mem: 1610612736, bridge: 'External' });
  await expect(page.locator('#cwMem')).toHaveText('1.5 GB');
  await expect(page.locator('#cwCpu')).toHaveText('--');
  await expect(page.locator('#cwBridge')).toHaveText('External');
  await figures({ cpu: 12.6, mem: 524288000, bridge: 'External' });
  await expect(page.locator('#cwMem')).toHaveText('500 MB');
  await expect(page.locator('#cwCpu')).toHaveText('13%');
  expect(await page.locator('#cwCpu .cw-percent').count()).toBe(1);

  await send('gameEnded', { crash: false, exitCode: null });
  await expect(page.locator('#cwSub')).toHaveText('Exited');
  await expect(page.locator('#cwPill')).toHaveText('Exited');
  await expect(page.locator('#cwExit')).toHaveText('--');
  await expect(page.locator('#cwCpu')).toHaveText('--');
  await expect(page.locator('#cwStop')).toBeDisabled();
  await expect(page.locator('#cwEndbar')).toBeHidden();
});

test('an exit code of 0 reads as normal, any other one without a crash report does not', async ({ startLauncher }) => {
  for (const [exitCode, sub] of [
    [0, 'Exited normally'],
    [1, 'Exited'],
  ]) {
    const { page, send, launcher } = await consolePage(startLauncher);
    await send('gameEnded', { crash: false, exitCode });
    await expect(page.locator('#cwSub')).toHaveText(sub);
    await expect(page.locator('#cwExit')).toHaveText(String(exitCode));
    await launcher.stop();
  }
});

test('after a crash the countdown waits while the pointer rests on the page, and Keep open ends it', async ({
  startLauncher,
}) => {
  const { page, send, calls } = await consolePage(startLauncher);
  await page.mouse.move(400, 300);
  await send('gameEnded', { crash: true, exitCode: 1 });
  await expect(page.locator('#cwEndbar')).toBeVisible();
  await expect(page.locator('#cwSub')).toHaveText('Crashed');
  await expect(page.locator('#cwSub')).toHaveClass(/crashed/);
  await expect(page.locator('#cwCountdown')).toHaveText('Closing paused');
  await page.evaluate(() => document.documentElement.dispatchEvent(new PointerEvent('pointerleave')));
  await expect(page.locator('#cwCountdown')).toHaveText(/^Closes in (29|28|27) s$/);
  await page.locator('#cwOpenCrash').click();
  await page.locator('#cwKeep').click();
  await expect(page.locator('#cwCountdown')).toHaveText('');
  await expect(page.locator('#cwKeep')).toBeHidden();
  expect(await calls('openCrash')).toEqual([[]]);
  expect(await calls('win')).toEqual([]);
});

test('Stop asks once more within 3 seconds; the window buttons and edges drive the window', async ({
  startLauncher,
}) => {
  const { page, answer, calls, release } = await consolePage(startLauncher);
  await answer({ stopGame: 'hold', win: [{ data: null }, { data: null }, { data: null }, { data: null }] });
  await page.clock.install();
  await page.locator('#cwStop').click();
  await expect(page.locator('#cwStop')).toHaveText('Sure?');
  await page.clock.runFor(4000);
  await expect(page.locator('#cwStop')).toHaveText('Stop');
  await page.locator('#cwStop').click();
  expect(await calls('stopGame')).toEqual([]);
  await page.locator('#cwStop').click();
  expect(await calls('stopGame')).toEqual([[]]);
  // While the stop is on its way, the button asks nothing more.
  await expect(page.locator('#cwStop')).toHaveAttribute('aria-busy', 'true');
  await page.locator('#cwStop').click();
  await page.locator('#cwStop').click();
  expect(await calls('stopGame')).toEqual([[]]);
  expect(await release('stopGame', null, { error: 'the game does not answer' })).toBe(true);
  await expect(page.locator('#cwStop')).not.toHaveAttribute('aria-busy');
  await expect(page.locator('#cwStop')).toHaveText('Not stopped');
  await expect(page.locator('#cwStop')).toHaveAttribute('title', 'the game does not answer');
  await page.clock.runFor(4000);
  await expect(page.locator('#cwStop')).toHaveText('Stop');

  await page.locator('#cwMax').click();
  await expect(page.locator('#cwMax')).toHaveAttribute('aria-label', 'Restore');
  await expect(page.locator('.cw-edge').first()).toBeHidden();
  await page.locator('#cwMax').click();
  await page.mouse.move(1278, 798);
  await page.mouse.down();
  await page.mouse.up();
  await page.locator('.cw-heading').dispatchEvent('mousedown', { button: 0, detail: 1 });
  expect(await calls('win')).toEqual([['maximize'], ['maximize'], ['resize', 17], ['drag']]);
});

test('the rail shows up to three banners, rotates only with more, and hides in a narrow window', async ({
  startLauncher,
}) => {
  const { page } = await consolePage(startLauncher);
  const slot = (n) => ({ image: 'brand/mirn-mark-256.png', title: `Banner ${n}`, alt: '', url: '' });
  for (const [slots, rotates] of [
    [[slot(1), slot(2)], false],
    [[slot(1), slot(2), slot(3), slot(4), slot(5)], true],
  ]) {
    await page.route('**/ads.json', (route) =>
      route.fulfill({ json: { heading: 'Featured', rotateSeconds: 10, slots: [...slots, { title: 'no image' }] } }),
    );
    await page.clock.install();
    await page.reload();
    const titles = () => page.locator('.cw-banner-title').allTextContents();
    await expect(page.locator('.cw-banner')).toHaveCount(Math.min(3, slots.length));
    const before = await titles();
    await page.clock.runFor(11_000);
    expect(await titles(), String(rotates)).toEqual(rotates ? ['Banner 2', 'Banner 3', 'Banner 4'] : before);
    await page.unroute('**/ads.json');
  }
  await page.setViewportSize({ width: 1060, height: 700 });
  await expect(page.locator('#cwRail')).toBeHidden();
  await page.setViewportSize({ width: 760, height: 600 });
  await expect(page.locator('.cw-stats .con-stat:visible')).toHaveCount(3);
});
