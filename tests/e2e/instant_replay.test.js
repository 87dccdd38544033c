import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { processesWith } from './kit/leftovers.js';
import { bootedPage, standIn } from './kit/page.js';
import { deployedEnvironment, signIn } from './kit/stand_ins.js';

// Instant replay with the real encoder: it records a part of a virtual screen into its ring while the stand-in game
// runs, saves the moment that the client mod asks for, and never outlives the launcher.

const PROFILE = { id: 'alpha', name: 'Alpha', mcVersion: '1.20.1', loader: 'vanilla', vanilla: true };
const GAME_CLASS = 'net.minecraft.client.main.Main';
const AREA = { x: 0, y: 0, width: 320, height: 240 };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let services;
let screen;
test.beforeEach(async ({ project }) => {
  test.skip(
    project.platform !== 'linux',
    'the Windows capture source needs a real desktop; its command is unit-tested',
  );
  services = await startServices();
  screen = await startScreen();
});
test.afterEach(async () => {
  screen?.process.kill('SIGKILL');
  await services?.stop();
});

/** A virtual screen of its own, black until something is drawn on it. */
function startScreen() {
  const process = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '640x480x24', '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  return new Promise((resolve, reject) => {
    process.stdio[3].once('data', (data) => resolve({ process, display: `:${String(data).trim()}` }));
    process.once('exit', () => reject(new Error('Xvfb did not start')));
  });
}

/** Paints the captured area red until the returned function is called. */
function paintRed() {
  const player = spawn(
    'ffplay',
    [
      '-loglevel',
      'quiet',
      '-noborder',
      '-left',
      '0',
      '-top',
      '0',
      '-x',
      '640',
      '-y',
      '480',
      '-f',
      'lavfi',
      '-i',
      'color=c=red:s=640x480',
    ],
    { env: { ...process.env, DISPLAY: screen.display, SDL_AUDIODRIVER: 'dummy' }, stdio: 'ignore' },
  );
  return () => player.kill('SIGKILL');
}

/** A launcher with instant replay on, whose stand-in game runs and whose window the recorder finds at once. */
async function startGame(startLauncher, extra = {}) {
  const appData = test.info().outputPath(`App Daten ${Math.random().toString(36).slice(2)}`);
  const data = join(appData, '.quarlix-launcher');
  mkdirSync(join(data, 'instances', PROFILE.id), { recursive: true });
  writeFileSync(join(data, 'instances', PROFILE.id, 'standin-script.txt'), 'nowindow load');
  writeFileSync(
    join(data, 'config.json'),
    JSON.stringify({
      profiles: [{ memoryMb: 0, created: 1, ...PROFILE }],
      selectedProfile: PROFILE.id,
      instantReplay: true,
      irSeconds: 15,
      irFps: 30,
      ...extra,
    }),
  );
  const launcher = await startLauncher({
    appData,
    environment: { ...deployedEnvironment(services), DISPLAY: screen.display },
    gameWindow: () => AREA,
  });
  await signIn(launcher, services);
  const main = await launcher.document('main');
  expect(await launcher.request('launch', { profileId: PROFILE.id })).toMatchObject({ ok: true });
  const exchange = join(data, 'instances', PROFILE.id, 'mirn');
  return { launcher, main, data, exchange, ring: join(data, 'cache', 'instant-replay', PROFILE.id) };
}

/** The game outlives its launcher, but not its test: ended through the launcher while that runs. */
async function endGame({ launcher, main }) {
  await launcher.call('stopGame', [PROFILE.id]);
  await main.waitForEvent('gameExit', () => true, { timeout: 30_000 });
}

/** Once the launcher has gone, the game that it started is found by the data folder that it inherited. */
async function endOrphanedGame(launcher) {
  const games = () => processesWith([launcher.appData]).filter((p) => p.command.includes(GAME_CLASS));
  const [game, ...more] = games();
  expect(game).toBeTruthy();
  expect(more).toEqual([]);
  process.kill(game.pid, 'SIGKILL');
  await expect.poll(games, { timeout: 10_000 }).toEqual([]);
}

/** The state file that the launcher writes in place for the client mod; null while a write is half done. */
function exchangeState(exchange) {
  try {
    return JSON.parse(readFileSync(join(exchange, 'instant-replay.json'), 'utf8'));
  } catch {
    return null;
  }
}

const recording = (launcher) =>
  expect.poll(async () => (await launcher.call('irStatus')).recording, { timeout: 60_000 });

async function startRecording(startLauncher, extra) {
  const game = await startGame(startLauncher, extra);
  await recording(game.launcher).toEqual([PROFILE.id]);
  return game;
}

const segments = (ring) =>
  existsSync(ring)
    ? readdirSync(ring)
        .filter((name) => name.endsWith('.ts'))
        .map((name) => ({ name, written: statSync(join(ring, name)).mtimeMs }))
    : [];

/** The colour of a frame of a video, as [r, g, b]. */
function colourAt(video, seconds) {
  const bytes = execFileSync('ffmpeg', [
    '-loglevel',
    'error',
    '-ss',
    String(seconds),
    '-i',
    video,
    '-frames:v',
    '1',
    '-vf',
    'scale=1:1',
    '-f',
    'rawvideo',
    '-pix_fmt',
    'rgb24',
    '-',
  ]);
  return [...bytes.subarray(0, 3)];
}

const duration = (video) =>
  Number(execFileSync('ffprobe', ['-v', 'error', '-show_entries', 'format=duration', '-of', 'csv=p=0', video]));

const encodersOf = (ring) =>
  readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .filter((pid) => {
      try {
        const command = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
        return command.includes('segment') && command.some((part) => part.startsWith(ring));
      } catch {
        return false;
      }
    });

test('the ring wraps, and a save holds the requested moment', async ({ startLauncher }) => {
  test.setTimeout(150_000);
  const { launcher, main, exchange, ring } = await startRecording(startLauncher);
  await expect.poll(() => exchangeState(exchange)).toMatchObject({ active: true, seconds: 15 });
  expect(await launcher.call('irEncoder')).toBe('CPU (x264)');

  // Twelve files of two seconds: after 24 s the first is written again, and there are never more.
  await expect
    .poll(
      () => {
        const files = segments(ring);
        expect(files.length).toBeLessThanOrEqual(12);
        const first = files.find((f) => f.name === 'seg000.ts');
        const last = files.find((f) => f.name === 'seg011.ts');
        return !!first && !!last && first.written > last.written;
      },
      { timeout: 60_000, intervals: [1000] },
    )
    .toBe(true);

  // Black until the moment, red from then on; the client mod asks for it a little later.
  const stopPainting = paintRed();
  const moment = Date.now();
  await sleep(1500);
  const events = main.events.lines.length;
  writeFileSync(join(exchange, 'instant-replay-save.json'), JSON.stringify({ at: moment, players: ['Ada'] }));
  await main.events.waitFor((e) => e.type === 'replays', { from: events, timeout: 30_000 });
  stopPainting();
  expect(existsSync(join(exchange, 'instant-replay-save.json'))).toBe(false);

  const frames = join(exchange, 'frames');
  const [video] = readdirSync(frames).filter((name) => name.endsWith('.mp4'));
  expect(video).toMatch(/^\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_instant\.mp4$/);
  const meta = JSON.parse(readFileSync(join(frames, video.replace('.mp4', '.json')), 'utf8'));
  expect(meta).toMatchObject({ created: moment, source: '', players: ['Ada'], server: '', instant: true });
  const length = duration(join(frames, video));
  expect(length).toBeGreaterThan(13);
  expect(length).toBeLessThan(17.5);
  expect(meta.seconds).toBe(Math.round(length));
  const [r0, g0] = colourAt(join(frames, video), 0);
  const [r1, g1] = colourAt(join(frames, video), length - 0.3);
  expect(r0 + g0).toBeLessThan(40);
  expect(r1).toBeGreaterThan(200);
  expect(g1).toBeLessThan(40);

  // A second request in the same second keeps the first Frame and gets a name of its own.
  // A list event may still come from the first save's files, so the test waits for the file itself.
  writeFileSync(join(exchange, 'instant-replay-save.json'), JSON.stringify({ at: moment }));
  const names = () => readdirSync(frames).filter((name) => name.endsWith('.mp4'));
  await expect.poll(names, { timeout: 30_000 }).toContain(video.replace('_instant', '_instant-2'));
  expect(names()).toContain(video);

  // Switching it off ends the recorder, deletes the ring and tells the client mod.
  expect(await launcher.call('irEnable', [false])).toMatchObject({ enabled: false, recording: [] });
  await expect.poll(() => existsSync(ring), { timeout: 10_000 }).toBe(false);
  await expect.poll(() => exchangeState(exchange)).toMatchObject({ active: false });
  await endGame({ launcher, main });
});

test('killing the launcher ends the encoder', async ({ startLauncher }) => {
  test.setTimeout(90_000);
  const { launcher, ring } = await startRecording(startLauncher);
  const [encoder] = encodersOf(ring);
  expect(encoder).toBeTruthy();
  process.kill(launcher.child.pid, 'SIGKILL');
  await expect.poll(() => existsSync(`/proc/${encoder}`), { timeout: 10_000 }).toBe(false);
  await endOrphanedGame(launcher);
});

test('a stop while the recorder starts cancels it, and a second start keeps the first', async ({ startLauncher }) => {
  test.setTimeout(90_000);
  const game = await startGame(startLauncher);
  const { launcher, ring } = game;
  await expect.poll(async () => (await launcher.call('state')).game?.state, { timeout: 30_000 }).toBe('running');
  // The window watcher has started one; it waits 4 s before the screen is taken.
  expect(await launcher.call('irEnable', [true])).toMatchObject({ enabled: true, recording: [] });
  expect(await launcher.call('irEnable', [false])).toMatchObject({ enabled: false, recording: [] });
  await sleep(6000);
  expect(encodersOf(ring)).toEqual([]);
  expect(existsSync(ring)).toBe(false);

  await launcher.call('irEnable', [true]);
  await launcher.call('irEnable', [true]);
  await recording(launcher).toEqual([PROFILE.id]);
  await sleep(5000);
  expect(encodersOf(ring)).toHaveLength(1);
  await endGame(game);
});

test('an encoder that dies is removed with its error, and the game records again', async ({ startLauncher }) => {
  test.setTimeout(120_000);
  const game = await startRecording(startLauncher);
  const { launcher, exchange, ring } = game;
  const [encoder] = encodersOf(ring);
  process.kill(Number(encoder), 'SIGKILL');
  await expect
    .poll(async () => launcher.call('irStatus'), { timeout: 20_000 })
    .toMatchObject({ recording: [], error: expect.stringMatching(/./) });
  await expect.poll(() => exchangeState(exchange)?.active, { timeout: 10_000 }).toBe(false);
  await launcher.call('irEnable', [true]);
  await recording(launcher).toEqual([PROFILE.id]);
  expect((await launcher.call('irStatus')).error).toBe('');
  await endGame(game);
});

test('a save under way when the launcher quits is finished before the ring goes', async ({ startLauncher }) => {
  test.setTimeout(90_000);
  const { launcher, exchange, ring } = await startRecording(startLauncher);
  await expect.poll(() => segments(ring).length, { timeout: 20_000 }).toBeGreaterThan(2);
  const request = join(exchange, 'instant-replay-save.json');
  writeFileSync(request, JSON.stringify({ at: Date.now() }));
  await expect.poll(() => existsSync(request), { timeout: 5000 }).toBe(false);
  await launcher.endSession();
  const frames = join(exchange, 'frames');
  expect(readdirSync(frames).filter((name) => name.endsWith('.mp4'))).toHaveLength(1);
  expect(existsSync(ring)).toBe(false);
  await endOrphanedGame(launcher);
});

test('without the encoder instant replay stays off and says why', async ({ startLauncher }) => {
  const launcher = await startLauncher({ environment: { ...services.env, PATH: test.info().outputPath('empty') } });
  expect(await launcher.request('irEnable', [true])).toMatchObject({ ok: false, error: 'FFMPEG_MISSING' });
  expect(await launcher.call('irStatus')).toEqual({
    enabled: false,
    seconds: 30,
    fps: 60,
    ffmpeg: false,
    recording: [],
    error: '',
  });
  expect(await launcher.call('irEncoder')).toBeNull();
  // Only the boolean true switches it on.
  expect(await launcher.call('irEnable', ['yes'])).toMatchObject({ enabled: false });
});

test('the settings card switches it, sets its length and tells what it does', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true });
  const page = await bootedPage(launcher);
  await page.evaluate(() => window.go('settings'));
  await page.locator('[data-entry="Instant replay"]').click();
  const info = page.locator('#irInfo');
  await expect(info).toHaveText(/Encoder\s*CPU \(x264\)\s*Status\s*off/);

  await page.locator('#setReplay').check();
  await expect(page.locator('body > .toast')).toHaveText('Instant replay on - press F7 in game');
  await expect(info).toContainText('ready - starts with the game');
  await page.locator('[data-choice="irSeconds"] [data-value="60"]').click();
  await expect.poll(async () => (await launcher.call('irStatus')).seconds).toBe(60);
  await expect(page.locator('[data-choice="irSeconds"] .seg.active')).toHaveText('60 s');
  expect(JSON.parse(readFileSync(join(launcher.appData, '.quarlix-launcher', 'config.json'), 'utf8'))).toMatchObject({
    instantReplay: true,
    irSeconds: 60,
  });
});

test('without the encoder the card offers to install it, once per press, and a refusal says why', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({
    page: true,
    environment: { ...services.env, PATH: test.info().outputPath('empty') },
  });
  const page = await bootedPage(launcher);
  const { answer, release, calls } = await standIn(page);
  await page.evaluate(() => window.go('settings'));
  await page.locator('[data-entry="Instant replay"]').click();
  const install = page.locator('#irInstall');
  await answer({ installFfmpeg: 'hold' });
  await install.click();
  await expect(install).toHaveAttribute('aria-busy', 'true');
  await install.click();
  expect(await calls('installFfmpeg')).toHaveLength(1);
  expect(await release('installFfmpeg', null, { error: 'no download for this system' })).toBe(true);
  await expect(page.locator('body > .toast.error')).toHaveText('no download for this system');
  await expect(install).not.toHaveAttribute('aria-busy');
});
