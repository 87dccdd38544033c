import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { bootedPage, standIn } from './kit/page.js';
import { deployedEnvironment, signIn } from './kit/stand_ins.js';

// The play view in Chromium against the real core. The game's events come through the page's event entry, as the
// program sends them; requests that would start a real game answer from a stand-in in the page.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services.stop();
});

/** A page with two packs, set to start through the official launcher so that no sign-in is asked for. */
async function playPage(startLauncher) {
  const launcher = await startLauncher({ page: true, environment: services.env });
  const alpha = (await launcher.call('createPack', ['Alpha', '1.21.4', 'vanilla', false])).config.profiles.at(-1).id;
  const beta = (await launcher.call('createPack', ['Beta', '1.20.1', 'vanilla', false])).config.profiles.at(-1).id;
  await launcher.call('saveSettings', [{ launchMode: 'official' }]);
  const page = await bootedPage(launcher);
  await page.evaluate(() => window.refreshState());
  const { answer, calls, send, release } = await standIn(page);
  return { launcher, page, alpha, beta, send, answer, calls, release };
}

const game = (profile, state, detail = '') => ({ state, detail, profile, canStop: true, stopping: false });
const payload = (...games) => ({ ...(games[0] ?? { state: 'idle', profile: '' }), games });

test('a start shows at once, follows the states of its game and of a second one, and stops', async ({
  startLauncher,
}) => {
  const { page, alpha, beta, send, answer, calls } = await playPage(startLauncher);
  await answer({ launch: 'hold', modCheck: { data: [] } });
  await page.evaluate(() => window.go('profiles'));
  const button = page.locator(`.pf-card[data-id="${alpha}"] [data-launch]`);
  await button.click();
  await expect(button).toHaveText('Cancel');
  await expect(button).toHaveClass(/\bstop\b/);
  await expect(page.locator('#progress')).toBeVisible();
  await expect(page.locator('#progStage')).toHaveText('Preparing');
  expect(await calls('launch')).toEqual([[{ profileId: alpha, action: '', join: '', mode: '' }]]);

  await send('gameState', payload(game(alpha, 'starting', 'Downloading libraries')));
  await expect(page.locator('#progStage')).toHaveText('Downloading libraries');
  await send('status', { stage: 'Assets', done: 5, total: 10 });
  await expect(page.locator('#progStage')).toHaveText('Assets');
  await expect(page.locator('#progNum')).toHaveText('5 / 10');
  await send('gameState', payload(game(alpha, 'running')));
  await expect(page.locator('body > .toast')).toHaveText('Minecraft is running - have fun!');
  await expect(button).toHaveText('Stop');
  await expect(page.locator('#progress')).toBeHidden();
  await expect(page.locator(`.pf-card[data-id="${alpha}"] .pf-played`)).toHaveText('Playing now');

  // A second profile starts beside the first; the home lists both.
  await send('gameState', payload(game(alpha, 'running'), game(beta, 'starting', 'Java runtime')));
  await expect(page.locator('#progStage')).toHaveText('Beta: Java runtime');
  await expect(page.locator(`.pf-card[data-id="${beta}"] [data-launch]`)).toHaveText('Cancel');
  await expect(button).toHaveText('Stop');
  await page.evaluate(() => window.go('home'));
  const box = page.locator('#runningGames');
  await expect(box.locator('.running-title')).toHaveText('2 games running');
  await expect(box.locator(`[data-stop-game="${beta}"]`)).toHaveAttribute('aria-label', 'Stop Beta');
  await expect(box.locator(`[data-stop-game="${beta}"]`)).toHaveAttribute('data-tip', 'Cancel');
  await send('gameState', payload(game(alpha, 'running'), game(beta, 'running')));
  await expect(page.locator('body > .toast')).toHaveText('Beta is running too - have fun!');

  await answer({ stopGame: { data: payload({ ...game(alpha, 'running'), stopping: true }, game(beta, 'running')) } });
  await box.locator(`[data-stop-game="${alpha}"]`).click();
  await expect(page.locator('body > .toast')).toHaveText('Stopping Alpha…');
  expect(await calls('stopGame')).toEqual([[alpha]]);
  await page.evaluate(() => window.go('profiles'));
  await expect(button).toHaveText('Stopping…');
  await expect(button).toBeDisabled();

  // The real core has no game, so the refresh after the end brings every button back.
  await send('gameExit', { ok: true, crash: false, cancelled: true, profile: alpha });
  await expect(page.locator('body > .toast')).toHaveText('Minecraft stopped');
  await expect(button).toHaveText('Play now');
  await expect(page.locator(`.pf-card[data-id="${beta}"] [data-launch]`)).toHaveText('Play now');
  await expect(page.locator('#progress')).toBeHidden();
});

test("a profile's buttons show its game by the server it was started for", async ({ startLauncher }) => {
  const { page, alpha, send, answer } = await playPage(startLauncher);
  await answer({ launch: 'hold', modCheck: { data: [] } });
  await page.evaluate((id) => {
    const box = document.createElement('div');
    box.id = 'fixture';
    for (const [label, attributes] of [
      ['Play', {}],
      ['Join A', { 'data-srv': '', 'data-join': 'a.example' }],
      ['Join B', { 'data-srv': '', 'data-join': 'b.example' }],
      ['Play A', { 'data-join': 'a.example' }],
    ]) {
      const b = document.createElement('button');
      b.className = 'btn play';
      b.dataset.launch = id;
      for (const [k, v] of Object.entries(attributes)) b.setAttribute(k, v);
      b.textContent = label;
      box.append(b);
    }
    document.querySelector('#page-home .page-body').prepend(box);
  }, alpha);
  const labels = () => page.locator('#fixture button');

  // A game that this page did not start: only the buttons that join no server show it.
  await send('gameState', payload(game(alpha, 'running')));
  await expect(labels()).toHaveText(['Stop', 'Join A', 'Join B', 'Stop']);
  await page.locator('#fixture button', { hasText: 'Join B' }).click();
  await expect(page.locator('body > .toast')).toHaveText(
    'Alpha is already running - stop it first to join another server',
  );

  // Started for server A: its Join A and the Play button that joins A show the game, the others keep their labels.
  await send('gameState', payload());
  await expect(labels()).toHaveText(['Play', 'Join A', 'Join B', 'Play A']);
  await page.locator('#fixture button', { hasText: 'Join A' }).click();
  await expect(labels()).toHaveText(['Play', 'Cancel', 'Join B', 'Cancel']);
  await send('gameState', payload(game(alpha, 'running')));
  await expect(labels()).toHaveText(['Play', 'Stop', 'Join B', 'Stop']);
  await page.locator('#fixture button', { hasText: /^Play$/ }).click();
  await expect(page.locator('body > .toast')).toHaveText(
    'Alpha is already running - stop it first to join another server',
  );
});

test('a failed start is silent when cancelled, asks for a sign-in, or shows its error and diagnostic', async ({
  startLauncher,
}) => {
  const { page, alpha, answer, calls } = await playPage(startLauncher);
  await page.evaluate(() => window.go('profiles'));
  const button = page.locator(`.pf-card[data-id="${alpha}"] [data-launch]`);
  const diagnostic = { code: 'java', en: 'Java could not start.', de: 'Java startet nicht.', details: 'exit 1' };
  const cases = [
    ['Download of assets cancelled', 'none'],
    ['Sign in again: the session has expired', 'sign-in'],
    ['Microsoft login: Sign in again: refresh refused', 'sign-in'],
    ['could not cancel the installer', 'error'],
  ];
  for (const [error, outcome] of cases) {
    await page.evaluate(() => {
      document.querySelector('#modalRoot').replaceChildren();
      document.querySelector('body > .toast')?.remove();
    });
    await answer({ modCheck: { data: [] }, launch: { error, diagnostic }, loginStart: 'hold' });
    await button.click();
    await expect(button, error).toHaveText('Play now');
    if (outcome === 'none') {
      await expect(page.locator('body > .toast.error')).toHaveCount(0);
      await expect(page.locator('.modal')).toHaveCount(0);
    } else if (outcome === 'sign-in') {
      await expect(page.locator('.modal .modal-title'), error).toHaveText('Sign in with Microsoft');
      await expect(page.locator('.login-reason')).toHaveText(error.replace(/^.*Sign in again: /, ''));
      await expect(page.locator('[data-login="official"]')).toBeVisible();
    } else {
      await expect(page.locator('body > .toast.error')).toHaveText(error);
      await expect(page.locator('.modal .modal-text')).toHaveText('Java could not start.');
      await expect(page.locator('#logText')).toContainText(`Error: ${error}`);
    }
  }
  // Another launch is still being prepared: the state is asked again, and no start is sent while it says so.
  const before = (await calls('launch')).length;
  await page.evaluate(() => {
    document.querySelector('#modalRoot').replaceChildren();
    window.S.launching = true;
    window.__replies.state = { data: { ...window.S, launching: true } };
  });
  await button.click();
  await expect(page.locator('body > .toast')).toHaveText(
    'Another game is still being prepared - try again in a moment',
  );
  expect(await calls('launch')).toHaveLength(before);
});

test('mod problems ask once per list, and disabling the last one starts the game', async ({ startLauncher }) => {
  const { page, alpha, answer, calls } = await playPage(startLauncher);
  const problem = { file: 'iris.jar', kind: 'missing', mod: 'Iris', dep: 'sodium', text: 'Iris needs Sodium' };
  await page.evaluate(() => window.go('profiles'));
  const button = page.locator(`.pf-card[data-id="${alpha}"] [data-launch]`);
  await answer({ modCheck: [{ data: [problem] }, { data: [problem] }, { data: [{ ...problem, dep: 'fabric-api' }] }] });
  await answer({ launch: [{ error: 'cancelled' }, { error: 'cancelled' }, { error: 'cancelled' }] });
  await button.click();
  await expect(page.locator('.modal .modal-title')).toHaveText('Mod problems found');
  await expect(page.locator('.mc-row b')).toHaveText('Iris needs Sodium');
  expect(await calls('launch')).toHaveLength(0);
  await page.locator('[data-anyway]').click();
  await expect.poll(() => calls('launch')).toHaveLength(1);
  await expect(button).toHaveText('Play now');

  // The same list again starts at once; a changed one asks again.
  await button.click();
  await expect.poll(() => calls('launch')).toHaveLength(2);
  await expect(page.locator('.modal')).toHaveCount(0);
  await expect(button).toHaveText('Play now');
  await button.click();
  await expect(page.locator('.mc-row')).toHaveCount(1);
  await answer({ setModEnabled: { data: null }, modCheck: { data: [] } });
  await page.locator('[data-disable="iris.jar"]').click();
  await expect(page.locator('body > .toast')).toHaveText('Mods fixed - starting');
  await expect.poll(() => calls('launch')).toHaveLength(3);
  expect(await calls('setModEnabled')).toEqual([[alpha, 'iris.jar', '', false]]);
});

test('a press of Play, Stop or a mod fix whose request is held starts or stops once', async ({ startLauncher }) => {
  const { page, alpha, send, answer, calls, release } = await playPage(startLauncher);
  await page.evaluate(() => window.go('profiles'));
  const button = page.locator(`.pf-card[data-id="${alpha}"] [data-launch]`);
  const pressTwice = async () => {
    await button.click();
    await button.click();
    await button.press('Enter');
  };
  const settled = () => page.evaluate(() => new Promise((done) => setTimeout(() => setTimeout(done))));

  // The mod check before a start, then the stop.
  await answer({ modCheck: 'hold', launch: 'hold', stopGame: 'hold' });
  await pressTwice();
  expect(await calls('modCheck')).toHaveLength(1);
  await expect(button).toHaveAttribute('aria-busy', 'true');
  await release('modCheck', []);
  await expect(button).toHaveText('Cancel');
  await expect(button).not.toHaveAttribute('aria-busy');
  expect(await calls('launch')).toHaveLength(1);
  await send('gameState', payload(game(alpha, 'running')));
  await expect(button).toHaveText('Stop');
  await pressTwice();
  expect(await calls('stopGame')).toEqual([[alpha]]);
  await expect(button).toHaveAttribute('aria-busy', 'true');
  await release('stopGame', payload({ ...game(alpha, 'running'), stopping: true }));
  await expect(button).toHaveText('Stopping…');
  await release('launch', null);
  await send('gameState', payload());
  await expect(button).toHaveText('Play now');

  // A mod disabled while the player leaves its dialog: what the dialog had to start waits for nobody.
  const problem = { file: 'iris.jar', kind: 'missing', mod: 'Iris', dep: 'sodium', text: 'Iris needs Sodium' };
  for (const [leave, launches] of [
    ['[data-anyway]', 1],
    ['[data-close]', 0],
  ]) {
    await test.step(`left by ${leave}`, async () => {
      const before = (await calls('launch')).length;
      await answer({ modCheck: [{ data: [{ ...problem, dep: leave }] }, { data: [] }], setModEnabled: 'hold' });
      await answer({ launch: { error: 'cancelled' } });
      await button.click();
      await page.locator('[data-disable="iris.jar"]').click();
      await page.locator(leave).click();
      await expect(page.locator('.modal')).toHaveCount(0);
      const checks = (await calls('modCheck')).length;
      await release('setModEnabled', null);
      await expect.poll(async () => (await calls('modCheck')).length).toBe(checks + 1);
      await settled();
      expect(await calls('launch')).toHaveLength(before + launches);
      await expect(page.locator('.modal')).toHaveCount(0);
      await expect(button).toHaveText('Play now');
    });
  }

  // The console's Logs opens its folder once; a refused clear says so.
  await send('gameLog', { profile: alpha, lines: ['[12:00:00] [main/INFO]: hello'], seq: 1 });
  await page.evaluate(() => window.go('console'));
  await answer({ openGameLogs: 'hold', clearGameLog: { error: 'the log is locked' } });
  const logs = page.locator('#conLogs');
  await logs.click();
  await logs.click();
  expect(await calls('openGameLogs')).toEqual([[alpha]]);
  await expect(logs).toHaveAttribute('aria-busy', 'true');
  await release('openGameLogs', null, { error: 'no file manager' });
  await expect(page.locator('body > .toast.error')).toHaveText('no file manager');
  await expect(logs).not.toHaveAttribute('aria-busy');
  await page.locator('#conClear').click();
  await expect(page.locator('body > .toast.error')).toHaveText('the log is locked');
});

test('the console keeps each game its log, counts errors while closed and opens on a crash', async ({
  startLauncher,
}) => {
  const { page, alpha, beta, send } = await playPage(startLauncher);
  await page.clock.install();
  const errors = Array.from({ length: 120 }, (_, i) => `[10:00:00] [Render thread/ERROR]: broken ${i}`);
  await send('gameState', payload(game(alpha, 'running')));
  await send('gameLog', {
    profile: alpha,
    lines: ['[Launcher] Starting Alpha', '[10:00:00] [main/WARN]: old', ...errors],
  });
  await expect(page.locator('#conErrCount')).toHaveText('99+');
  await send('log', 'Preparing the instance');

  await page.evaluate(() => window.go('console'));
  await expect(page.locator('#conErrCount')).toBeHidden();
  await expect(page.locator('#conView .con-row')).toHaveCount(122);
  await expect(page.locator('#conLines')).toHaveText('122');
  await expect(page.locator('#conWarn')).toHaveText('1 / 120');
  await expect(page.locator('#conState')).toHaveText('RUNNING');
  await expect(page.locator('#conView .con-row').first().locator('.con-src')).toHaveText('STARTER');
  await page.locator('#conSearch').fill('BROKEN 11');
  await expect(page.locator('#conView .con-msg')).toHaveText([
    'broken 11',
    'broken 110',
    'broken 111',
    'broken 112',
    'broken 113',
    'broken 114',
    'broken 115',
    'broken 116',
    'broken 117',
    'broken 118',
    'broken 119',
  ]);
  await page.locator('#conSearch').fill('');
  await page.locator('[data-con-level="warn"]').click();
  await expect(page.locator('#conView .con-row')).toHaveCount(121);
  await page.locator('[data-con-level="all"]').click();
  await page.locator('[data-con-tab="launcher"]').click();
  await expect(page.locator('#conView .con-msg')).toHaveText(['Preparing the instance']);
  await page.locator('[data-con-tab="game"]').click();

  // Scrolling up stops following the end; back at the end it follows again.
  const view = page.locator('#conView');
  await view.evaluate((el) => el.scrollTo(0, 0));
  await expect(page.locator('#conAuto')).not.toBeChecked();
  await view.evaluate((el) => el.scrollTo(0, el.scrollHeight));
  await expect(page.locator('#conAuto')).toBeChecked();

  // The play time runs from the game's first log, and the next game of the profile starts its own. The page's
  // clock runs on beside the jumps, so the times are ranges.
  await page.clock.runFor(65_000);
  await expect(page.locator('#conTime')).toHaveText(/^00:01:[0-5]\d$/);
  await send('gameState', payload());
  await expect(page.locator('#conTime')).toHaveText('--:--:--');
  await send('gameState', payload(game(alpha, 'running')));
  await send('gameLog', { profile: alpha, lines: ['[10:05:00] [main/INFO]: again'] });
  await expect(page.locator('#conTime')).toHaveText(/^00:00:[0-5]\d$/);

  // A crash of the other game opens the console on it.
  await page.evaluate(() => window.go('home'));
  await send('gameState', payload(game(alpha, 'running'), game(beta, 'running')));
  await send('gameLog', { profile: beta, lines: ['---- Minecraft Crash Report ----'] });
  await send('gameState', payload(game(alpha, 'running')));
  await send('gameExit', { ok: false, crash: true, cancelled: false, profile: beta, diagnostic: null });
  await expect(page.locator('#page-console')).toHaveClass(/\bactive\b/);
  await expect(page.locator('body > .toast.error')).toHaveText('Beta crashed - see the console');
  await expect(page.locator('#conGame')).toHaveValue(beta);
  await expect(page.locator('#conView .con-msg')).toHaveText(['---- Minecraft Crash Report ----']);
});

test('after a reload every running game shows each line once and in order, also what came before its answer', async ({
  startLauncher,
}) => {
  const { page, alpha, beta } = await playPage(startLauncher);
  const { calls, release, send } = await standIn(page, {
    beforeLoad: true,
    replies: { gameLog: ['hold', 'hold', 'hold'] },
  });
  await page.reload();
  await page.locator('#bootScreen.hidden').waitFor({ state: 'attached' });
  await send('gameState', payload(game(alpha, 'running'), game(beta, 'running')));
  await expect.poll(() => calls('gameLog')).toHaveLength(3);

  // Both games write while the answers are on their way: the primary's (Alpha), then Alpha's and Beta's own.
  await send('gameLog', { profile: alpha, lines: ['a3', 'a4'], seq: 4 });
  await send('gameLog', { profile: beta, lines: ['b2'], seq: 2 });
  await release('gameLog', { profile: alpha, lines: ['a1', 'a2', 'a3'], seq: 3 });
  await release('gameLog', { profile: alpha, lines: ['a1', 'a2', 'a3', 'a4'], seq: 4 });
  await release('gameLog', { profile: beta, lines: ['b1', 'b2'], seq: 2 });
  await send('gameLog', { profile: alpha, lines: ['a5'], seq: 5 });
  await send('gameLog', { profile: beta, lines: ['b3'], seq: 3 });

  await page.evaluate(() => window.go('console'));
  for (const [id, lines] of [
    [alpha, ['a1', 'a2', 'a3', 'a4', 'a5']],
    [beta, ['b1', 'b2', 'b3']],
  ]) {
    await page.locator('#conGame').selectOption(id);
    await expect(page.locator('#conView .con-msg')).toHaveText(lines);
  }
});

test('with the real launch, a refused start returns to Play and a stalled one is cancelled without an error', async ({
  startLauncher,
}) => {
  const environment = deployedEnvironment(services);
  const first = await startLauncher({ environment });
  await signIn(first, services);
  const alpha = (await first.call('createPack', ['Alpha', '1.21.4', 'vanilla', false])).config.profiles.at(-1).id;
  await first.endSession();

  const launcher = await startLauncher({ page: true, appData: first.appData, environment });
  const page = await bootedPage(launcher);
  await page.evaluate(() => {
    const b = document.createElement('button');
    b.className = 'btn play';
    b.id = 'nobody';
    b.dataset.launch = 'nobody';
    b.textContent = 'Play';
    document.querySelector('#page-home .page-body').prepend(b);
  });
  await page.locator('#nobody').click();
  await expect(page.locator('body > .toast.error')).toHaveText('unknown profile');
  await expect(page.locator('#nobody')).toHaveText('Play');
  await expect(page.locator('#logText')).toContainText('Error: unknown profile');
  // A refusal is a toast alone: no dialog to close.
  await expect(page.locator('.modal')).toHaveCount(0);

  // The version list may be cached from the first session; the libraries are fetched by every cold start.
  const stalled = services.fault('libraries.minecraft.net', { stall: true });
  await page.evaluate(() => window.go('profiles'));
  const button = page.locator(`.pf-card[data-id="${alpha}"] [data-launch]`);
  await button.click();
  await expect(button).toHaveText('Cancel');
  await expect(page.locator('#progress')).toBeVisible();
  await expect(page.locator('#tbQuickPlay')).toHaveAttribute('aria-label', 'Cancel the start');
  await button.click();
  await expect(page.locator('body > .toast')).toHaveText('Minecraft stopped');
  await expect(button).toHaveText('Play now');
  await expect(page.locator('#progress')).toBeHidden();
  await expect(page.locator('body > .toast.error')).toHaveCount(0);
  stalled.release();
});

test('the stand-in game runs from the Play button to Stop, with its log in the console', async ({
  startLauncher,
  project,
}) => {
  const appData = test.info().outputPath('App Daten ü');
  const data = join(appData, '.quarlix-launcher');
  mkdirSync(join(data, 'instances', 'alpha'), { recursive: true });
  const alpha = { id: 'alpha', name: 'Alpha Welt', mcVersion: '1.20.1', loader: 'vanilla', vanilla: true };
  writeFileSync(
    join(data, 'config.json'),
    JSON.stringify({ profiles: [{ memoryMb: 0, created: 1, ...alpha }], selectedProfile: 'alpha' }),
  );
  writeFileSync(join(data, 'instances', 'alpha', 'standin-script.txt'), 'load');
  const environment = deployedEnvironment(services);
  const first = await startLauncher({ appData, environment });
  await signIn(first, services);
  await first.endSession();

  let windowShown = false;
  const launcher = await startLauncher({
    page: true,
    appData,
    environment,
    gameWindow: () => windowShown && (project.platform === 'wine' ? 'desktop' : true),
  });
  const page = await bootedPage(launcher);
  await page.evaluate(() => window.go('profiles'));
  const button = page.locator('.pf-card[data-id="alpha"] [data-launch]');
  await expect(button).toHaveText('Play now');
  await button.click();
  await expect(button).toHaveText('Cancel');
  await page.evaluate(() => window.go('console'));
  await expect(page.locator('#conView')).toContainText('Sound engine started', { timeout: launcher.timeout });
  await expect(page.locator('#conState')).toHaveText('STARTING');
  windowShown = true;
  await expect(page.locator('body > .toast')).toHaveText('Minecraft is running - have fun!', {
    timeout: launcher.timeout,
  });
  await expect(page.locator('#conState')).toHaveText('RUNNING');
  await expect(page.locator('#conTime')).toHaveText(/^00:0\d:\d\d$/);

  await page.locator('#conStop').click();
  await expect(page.locator('body > .toast')).toHaveText('Minecraft stopped', { timeout: launcher.timeout });
  await expect(page.locator('#conState')).toHaveText('STOPPED');
  await page.evaluate(() => window.go('profiles'));
  await expect(button).toHaveText('Play now');
  await expect(page.locator('body > .toast.error')).toHaveCount(0);
});

test('a diagnostic that names a fix offers it in its dialog and its toast, and tells the outcome', async ({
  startLauncher,
}) => {
  const { page, alpha, send, answer, calls } = await playPage(startLauncher);
  const diagnostic = (fix) => ({ fix, en: `Broken: ${fix}`, de: `Kaputt: ${fix}`, details: 'x', modSuggestions: [] });
  const clear = () =>
    page.evaluate(() => {
      document.querySelector('#modalRoot').replaceChildren();
      document.querySelector('body > .toast')?.remove();
    });
  const before = (await page.evaluate((id) => window.S.config.profiles.find((p) => p.id === id), alpha)).memoryMb;

  // The crash dialog after a game ended: the fix is its main button, and the real core applies it.
  await send('gameExit', {
    ok: false,
    crash: true,
    cancelled: false,
    profile: alpha,
    diagnostic: diagnostic('memory'),
  });
  await page.locator('.modal #crMain').click();
  await expect(page.locator('.modal')).toHaveCount(0);
  await expect(page.locator('body > .toast.ok .toast-text')).toHaveText(
    /^Memory set to \d+ MB\. Try starting again\.$/,
  );
  await expect
    .poll(() => page.evaluate((id) => window.S.config.profiles.find((p) => p.id === id).memoryMb, alpha))
    .not.toBe(before);

  // A refused start: the toast carries the fix too, here in German.
  await page.evaluate(() => window.go('profiles'));
  await page.evaluate(() => {
    document.documentElement.lang = 'de';
  });
  for (const [fix, text] of [
    ['verify', 'Verwaltete Dateien werden beim nächsten Start geprüft.'],
    ['java', 'Beim nächsten Start wird verwaltetes Java verwendet.'],
  ]) {
    await clear();
    await answer({ modCheck: { data: [] }, launch: { error: `failed: ${fix}`, diagnostic: diagnostic(fix) } });
    await page.locator(`.pf-card[data-id="${alpha}"] [data-launch]`).click();
    await expect(page.locator('.modal .modal-text'), fix).toHaveText(`Kaputt: ${fix}`);
    await page.locator('.modal [data-close]').first().click();
    await page.locator('body > .toast.error .toast-action').click();
    await expect(page.locator('body > .toast.ok .toast-text'), fix).toHaveText(text);
  }
  expect(await calls('applyFix')).toEqual([
    ['memory', alpha],
    ['verify', alpha],
    ['java', alpha],
  ]);

  // The bridge refuses a start without a diagnostic: a toast alone, no dialog.
  await clear();
  const refusal = 'a game is already being prepared or this profile is running';
  await answer({ modCheck: { data: [] }, launch: { error: refusal } });
  await page.locator(`.pf-card[data-id="${alpha}"] [data-launch]`).click();
  await expect(page.locator('body > .toast.error .toast-text')).toHaveText(refusal);
  await expect(page.locator('.modal')).toHaveCount(0);

  // A fix the page mends another way, or none at all, offers no button.
  await clear();
  await send('gameExit', { ok: false, crash: true, cancelled: false, profile: alpha, diagnostic: diagnostic('') });
  await expect(page.locator('.modal #crMain')).toHaveAttribute('data-main', 'play');
  await expect(page.locator('body > .toast.error .toast-action')).toHaveCount(0);
});

test('at the smallest window a starting game leaves the foot of the page and its buttons uncovered', async ({
  startLauncher,
}) => {
  const { launcher, page, alpha, send } = await playPage(startLauncher);
  for (const name of ['Gamma', 'Delta', 'Epsilon', 'Zeta'])
    await launcher.call('createPack', [name, '1.21.4', 'vanilla', false]);
  await page.evaluate(() => window.refreshState());
  await page.setViewportSize({ width: 1100, height: 680 });
  const box = (selector) => page.locator(selector).last().boundingBox();
  const apart = (a, b) =>
    a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
  for (const where of ['home', 'profiles']) {
    await page.evaluate((p) => window.go(p), where);
    await send('gameState', payload(game(alpha, 'starting', 'Downloading libraries')));
    await send('status', { stage: 'Downloading libraries', done: 40, total: 120 });
    await page.evaluate(() => window.toast('Minecraft is starting', 'ok'));
    await page.evaluate(() => {
      for (const el of [document.scrollingElement, ...document.querySelectorAll('*')]) {
        if (el.scrollHeight > el.clientHeight) el.scrollTop = el.scrollHeight;
      }
    });
    const floating = [await box('#progress'), await box('body > .toast')];
    if (await page.locator('.play-dock:visible').count()) floating.push(await box('.play-dock'));
    const buttons = page.locator('.page.active button:visible');
    const last = await buttons.nth((await buttons.count()) - 1).boundingBox();
    for (const [i, one] of floating.entries()) {
      expect(apart(one, last), `${where}: ${i} over the last button`).toBe(true);
      for (const other of floating.slice(i + 1)) expect(apart(one, other), `${where}: ${i} over another`).toBe(true);
    }
    await send('gameState', payload());
  }
});
