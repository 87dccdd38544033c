import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { deployedEnvironment, signIn } from './kit/stand_ins.js';

// A started game as the launcher watches it: its lines, its window, its joins and its end, with the stand-in game on
// a real Java natively and as a Windows program under Wine.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services?.stop();
});

const PROFILE = { id: 'alpha', name: 'Alpha Welt', mcVersion: '1.20.1', loader: 'vanilla', vanilla: true };

function startWithProfile(startLauncher, { profiles = [PROFILE], ...options } = {}) {
  const appData = test.info().outputPath(`App Daten ${Math.random().toString(36).slice(2)} ü`);
  const data = join(appData, '.quarlix-launcher');
  for (const { id } of profiles) mkdirSync(join(data, 'instances', id), { recursive: true });
  writeFileSync(
    join(data, 'config.json'),
    JSON.stringify({
      profiles: profiles.map((profile) => ({ memoryMb: 0, created: 1, ...profile })),
      selectedProfile: PROFILE.id,
    }),
  );
  return startLauncher({ appData, environment: deployedEnvironment(services), ...options });
}

const dataOf = (launcher) => join(launcher.appData, '.quarlix-launcher');
const alphaOf = (event) => event.data.games.find((game) => game.profile === PROFILE.id);

/** Starts the game with `script` and gives the index of the main document's events from before the launch. */
async function launch(launcher, script, args = {}) {
  const profileId = args.profileId ?? PROFILE.id;
  writeFileSync(join(dataOf(launcher), 'instances', profileId, 'standin-script.txt'), script);
  const main = await launcher.document('main');
  const from = main.events.lines.length;
  const reply = await launcher.request('launch', { profileId, ...args });
  expect(reply, JSON.stringify(reply)).toMatchObject({ ok: true });
  return { main, from };
}

test('each end of a game gets its diagnosis, and the game is idle with its log kept @system', async ({
  startLauncher,
}) => {
  const launcher = await startWithProfile(startLauncher);
  await signIn(launcher, services);
  const cases = [
    { script: 'exit:0', exit: { ok: true, crash: false, diagnostic: null }, line: 'Minecraft closed' },
    { script: 'say:bye exit:7', exit: { ok: false, crash: true }, line: 'Minecraft exited: exit status 7' },
    {
      script: 'token crash',
      exit: { ok: false, crash: true },
      line: 'Minecraft exited: exit status ',
      report: '---- Minecraft Crash Report ----',
      printsToken: true,
    },
    // The window watcher has found the window and waits for the game to load when it dies.
    { script: 'stall wait:700 die', exit: { ok: false, crash: true }, line: 'Minecraft exited: exit status 1' },
  ];
  for (const { script, exit, line, report, printsToken } of cases) {
    const { main, from } = await launch(launcher, script);
    const ended = await main.events.waitFor((e) => e.type === 'gameExit', { from, timeout: main.timeout });
    expect(ended.data, script).toMatchObject({ ...exit, cancelled: false, profile: PROFILE.id });
    const events = main.events.lines.slice(from);
    const idle = events.findIndex((e) => e.type === 'gameState' && !alphaOf(e));
    const logged = events.findIndex((e) => e.type === 'log' && String(e.data).startsWith(line));
    expect(idle, script).toBeGreaterThan(-1);
    expect(logged, script).toBeGreaterThan(idle);
    expect(events.indexOf(ended), script).toBeGreaterThan(logged);
    if (exit.crash) {
      expect(ended.data.diagnostic.modSuggestions, script).toEqual([]);
      expect(ended.data.diagnostic.details, script).toMatch(/^Minecraft exit code -?\d+\n/);
      if (report) expect(ended.data.diagnostic.details, script).toContain(report);
    }
    // Nothing brings the ended game back, and its lines stay readable.
    const state = await launcher.call('state');
    expect(state.game.games, script).toEqual([]);
    const log = await launcher.call('gameLog', [PROFILE.id]);
    expect(log.lines.join('\n'), script).toContain('Setting user: AdaBuilds');
    expect(log.seq, script).toBeGreaterThanOrEqual(log.lines.length);
    if (!printsToken) continue;
    // The token that the old game printed reached no log and no page.
    const data = dataOf(launcher);
    const copies = [
      log.lines.join('\n'),
      readFileSync(join(data, 'logs', 'latest-game-alpha.log'), 'utf8'),
      readFileSync(join(data, 'logs', 'launcher.log'), 'utf8'),
      ...events.filter((e) => e.type === 'gameLog').flatMap((e) => e.data.lines),
    ].join('\n');
    expect(copies).toContain('(Session ID is token:[redacted]:');
    expect(copies).not.toMatch(/Session ID is token:(?!\[redacted\])/);
  }
});

test('a game turns running once its window shows and it has loaded, records its join, and a stop ends it @system', async ({
  startLauncher,
  project,
}) => {
  let windowShown = false;
  const launcher = await startWithProfile(startLauncher, {
    gameWindow: () => windowShown && (project.platform === 'wine' ? 'desktop' : true),
  });
  await signIn(launcher, services);
  const { main, from } = await launch(launcher, 'load', { join: 'Play.Example.NET:25566' });

  const joined = await main.events.waitFor((e) => e.type === 'recentServers', { from, timeout: main.timeout });
  expect(joined.data[0]).toMatchObject({ host: 'play.example.net:25566', profile: PROFILE.id });
  // Loaded before the window is seen: the game is still starting.
  const log = await main.events.waitFor(
    (e) => e.type === 'gameLog' && e.data.lines.some((l) => l.includes('Sound engine started')),
    { from, timeout: main.timeout },
  );
  expect((await launcher.call('state')).game).toMatchObject({ state: 'starting', profile: PROFILE.id });

  windowShown = true;
  const running = await main.events.waitFor((e) => e.type === 'gameState' && alphaOf(e)?.state === 'running', {
    from: main.events.lines.indexOf(log),
    timeout: main.timeout,
  });
  expect(alphaOf(running)).toMatchObject({ detail: 'Minecraft is running', canStop: true });
  const details = main.events.lines
    .slice(from)
    .filter((e) => e.type === 'gameState' && alphaOf(e))
    .map((e) => alphaOf(e).detail);
  expect(details).toContain('Optimizing performance - Minecraft is loading (not frozen)');

  const stopFrom = main.events.lines.length;
  await launcher.call('stopGame', [PROFILE.id]);
  const ended = await main.events.waitFor((e) => e.type === 'gameExit', { from: stopFrom, timeout: main.timeout });
  expect(ended.data).toMatchObject({ ok: true, crash: false, cancelled: true, diagnostic: null });
  const settings = JSON.parse(readFileSync(join(dataOf(launcher), 'config.json'), 'utf8'));
  expect(settings.recentServers[0]).toMatchObject({ host: 'play.example.net:25566', profile: PROFILE.id });
});

/** Ids of the live processes whose command line holds every one of `parts`; Wine's show their Windows command line. */
function processesWith(...parts) {
  return readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .filter((pid) => {
      try {
        const command = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
        return parts.every((part) => command.includes(part));
      } catch {
        return false;
      }
    });
}

test('two profiles play at once, and a stop ends the whole process tree of one and leaves the other @system', async ({
  startLauncher,
}) => {
  const BETA = { ...PROFILE, id: 'beta', name: 'Beta Welt' };
  const launcher = await startWithProfile(startLauncher, { profiles: [PROFILE, BETA] });
  await signIn(launcher, services);
  // The folder's random name tells this test's processes from any other's.
  const mine = launcher.appData.split(/[\\/]/).at(-1);
  const running = (event, id) => event.data.games?.find((g) => g.profile === id)?.state === 'running';

  const { main, from } = await launch(launcher, 'load child');
  await main.events.waitFor((e) => e.type === 'gameLog' && e.data.lines.some((l) => l.includes('Started child')), {
    from,
    timeout: main.timeout,
  });
  await main.events.waitFor((e) => e.type === 'gameState' && running(e, 'alpha'), { from, timeout: main.timeout });
  const children = processesWith('standin.child', mine);
  expect(children.length).toBeGreaterThan(0);

  const second = await launch(launcher, 'load', { profileId: BETA.id });
  await main.events.waitFor((e) => e.type === 'gameState' && running(e, 'alpha') && running(e, 'beta'), {
    from: second.from,
    timeout: main.timeout,
  });
  expect((await launcher.call('state')).game.games.map((g) => g.profile).sort()).toEqual(['alpha', 'beta']);

  const stopFrom = main.events.lines.length;
  await launcher.call('stopGame', [PROFILE.id]);
  const ended = await main.events.waitFor((e) => e.type === 'gameExit', { from: stopFrom, timeout: main.timeout });
  expect(ended.data).toMatchObject({ profile: 'alpha', ok: true, cancelled: true });
  await expect.poll(() => processesWith('standin.child', mine), { timeout: main.timeout }).toEqual([]);
  const left = (await launcher.call('state')).game.games;
  expect(left).toEqual([expect.objectContaining({ profile: 'beta', state: 'running' })]);

  const betaFrom = main.events.lines.length;
  await launcher.call('stopGame', [BETA.id]);
  const betaEnded = await main.events.waitFor((e) => e.type === 'gameExit', { from: betaFrom, timeout: main.timeout });
  expect(betaEnded.data).toMatchObject({ profile: 'beta', cancelled: true });
  expect((await launcher.call('state')).game.games).toEqual([]);
});

test('a game whose window never shows stays starting until it is stopped @system', async ({
  startLauncher,
  project,
}) => {
  const launcher = await startWithProfile(startLauncher, {
    gameWindow: () => (project.platform === 'wine' ? 'desktop' : false),
  });
  await signIn(launcher, services);
  const searchesFrom = (await launcher.connected()).lines.length;
  const { main, from } = await launch(launcher, 'nowindow load');
  await main.events.waitFor(
    (e) => e.type === 'gameLog' && e.data.lines.some((l) => l.includes('Sound engine started')),
    { from, timeout: main.timeout },
  );
  // Several window searches later.
  let searches = 0;
  await launcher.waitFor((line) => 'gameWindow' in line && 'processes' in line && ++searches === 4, {
    from: searchesFrom,
    timeout: main.timeout,
  });
  const game = (await launcher.call('state')).game;
  expect(game).toMatchObject({ state: 'starting', profile: PROFILE.id });
  expect(game.detail).not.toContain('Optimizing');

  const stopFrom = main.events.lines.length;
  await launcher.call('stopGame', [PROFILE.id]);
  const ended = await main.events.waitFor((e) => e.type === 'gameExit', { from: stopFrom, timeout: main.timeout });
  expect(ended.data).toMatchObject({ ok: true, cancelled: true });
  expect(main.events.lines.slice(from).some((e) => e.type === 'gameState' && alphaOf(e)?.state === 'running')).toBe(
    false,
  );
});

test('at start-up the launcher takes the online status that the player chose in the game', async ({
  startLauncher,
}) => {
  const appData = test.info().outputPath(`App Daten ${Math.random().toString(36).slice(2)} ü`);
  const config = join(appData, '.quarlix-launcher', 'instances', 'quarlix', 'config');
  mkdirSync(config, { recursive: true });
  writeFileSync(join(config, 'quarlixclient.json'), JSON.stringify({ onlineStatus: 'AFK', discordRpc: true }));
  const launcher = await startLauncher({ appData });
  await launcher.document('main');
  const settingsFile = join(appData, '.quarlix-launcher', 'config.json');
  await expect
    .poll(() => {
      try {
        return JSON.parse(readFileSync(settingsFile, 'utf8')).onlineStatus;
      } catch {
        return undefined;
      }
    })
    .toBe('AFK');
});

/** The console process of the launcher's game, once it has opened its page. */
async function consoleOf(launcher, timeout = 20_000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const process = launcher.driver.connections.find((c) => c.arguments?.[1] === '--console' && !c.log.ended);
    if (process && launcher.documents.console) return { process, page: launcher.documents.console };
    if (Date.now() > deadline) throw new Error('no console window opened');
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// A zombie keeps its /proc entry until its parent reaps it.
const reaped = (pid) => {
  try {
    readFileSync(`/proc/${pid}/stat`);
    return false;
  } catch {
    return true;
  }
};

test('a console that closes while its game runs is reaped at once, and the game goes on', async ({
  startLauncher,
  project,
}) => {
  test.skip(project.platform !== 'linux', 'only a POSIX child is left unreaped');
  const launcher = await startWithProfile(startLauncher);
  await signIn(launcher, services);
  const { main, from } = await launch(launcher, 'load');
  const { process: console } = await consoleOf(launcher);
  console.send({ window: 'console', close: true });
  await console.log.closed;
  await expect.poll(() => reaped(console.pid), { timeout: 10_000 }).toBe(true);
  expect((await launcher.call('state')).game).toMatchObject({ profile: PROFILE.id });
  expect(main.events.lines.slice(from).some((e) => e.type === 'gameExit')).toBe(false);
  await launcher.call('stopGame', [PROFILE.id]);
  await main.events.waitFor((e) => e.type === 'gameExit', { from, timeout: main.timeout });
});

test('a launched game gets its console, whose stop counts as the user stopping it; a launcher stop takes it along @system', async ({
  startLauncher,
}) => {
  const launcher = await startWithProfile(startLauncher);
  await signIn(launcher, services);
  const { main, from } = await launch(launcher, 'load');
  const started = main.events.lines.slice(from).find((e) => e.type === 'log' && /started \(PID \d+\)/.test(e.data));
  const first = await consoleOf(launcher);
  const args = first.process.arguments.slice(1);
  expect(args.slice(0, 5)).toEqual(['--console', '-profile', PROFILE.id, '-pid', args[4]]);
  expect(args[5]).toBe('-since');
  expect(Number(args[6])).toBeGreaterThan(Date.now() - 60_000);
  if (started) expect(started.data).toContain(`PID ${args[4]}`);
  expect((await first.page.request('consoleInfo')).data.name).toBe(PROFILE.name);

  // The console's own Stop: the launcher hears a cancelled end, and the console shows it.
  const stopFrom = main.events.lines.length;
  expect(await first.page.request('stopGame')).toMatchObject({ ok: true });
  const ended = await main.events.waitFor((e) => e.type === 'gameExit', { from: stopFrom, timeout: main.timeout });
  expect(ended.data).toMatchObject({ crash: false, cancelled: true });
  await first.page.waitForEvent('gameEnded');
  await first.process.log.closed;

  // The launcher's Stop ends the console with the game, before it shows the end.
  delete launcher.documents.console;
  await launch(launcher, 'load');
  const second = await consoleOf(launcher);
  expect(second.process).not.toBe(first.process);
  await launcher.call('stopGame', [PROFILE.id]);
  await second.process.log.closed;
  expect(second.page.events.lines.some((e) => e.type === 'gameEnded')).toBe(false);

  // Switched off, no console starts.
  await launcher.call('saveSettings', [{ consoleWindow: false }]);
  const before = launcher.driver.connections.length;
  const third = await launch(launcher, 'load');
  await third.main.events.waitFor((e) => e.type === 'gameState' && alphaOf(e), { from: third.from });
  await launcher.call('stopGame', [PROFILE.id]);
  await third.main.events.waitFor((e) => e.type === 'gameExit', { from: third.from, timeout: third.main.timeout });
  expect(launcher.driver.connections.slice(before).filter((c) => c.arguments?.[1] === '--console')).toEqual([]);
});

test('the console of a second start of a profile shows that game, after the game rolled the last log over @system', async ({
  startLauncher,
}) => {
  const launcher = await startWithProfile(startLauncher);
  await signIn(launcher, services);
  const logs = join(dataOf(launcher), 'instances', PROFILE.id, 'logs');
  for (const run of ['first', 'second']) {
    delete launcher.documents.console;
    const { main, from } = await launch(launcher, `say:${run}_run wait:2500 exit:0`);
    const { page } = await consoleOf(launcher);
    const shown = await page.waitForEvent('gameLog', (data) => data.lines.some((line) => line.endsWith(`${run} run`)));
    expect(shown.data.lines.join('\n'), run).not.toMatch(run === 'first' ? /second run/ : /first run/);
    await main.events.waitFor((e) => e.type === 'gameExit', { from, timeout: main.timeout });
  }
  // The first run's log lies beside the second's, compressed, as the game leaves it.
  const archives = readdirSync(logs).filter((name) => /^\d{4}-\d\d-\d\d-1\.log\.gz$/.test(name));
  expect(archives).toHaveLength(1);
  expect(gunzipSync(readFileSync(join(logs, archives[0]))).toString()).toContain('first run');
  expect(readFileSync(join(logs, 'latest.log'), 'utf8')).toContain('second run');
});
