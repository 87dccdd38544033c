import { spawnSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { windowsPath } from './kit/programs.js';
import { deployedEnvironment, signIn } from './kit/stand_ins.js';

// The launch request from the page's side: what the bridge refuses at once, what a launch in preparation holds
// back, a stop while it is prepared, and the requests of the in-game client mod.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services?.stop();
});

const profile = (id, name) => ({ id, name, mcVersion: '1.21.11', loader: 'fabric', memoryMb: 0, created: 1 });
const PROFILES = [profile('alpha', 'Alpha Welt'), profile('beta', 'Beta')];

/** A launcher against the stand-ins whose settings hold two profiles, "alpha" selected. */
function startWithProfiles(startLauncher, settings = {}, environment = {}) {
  const appData = test.info().outputPath(`App Daten ${Math.random().toString(36).slice(2)} ü`);
  const data = join(appData, '.quarlix-launcher');
  mkdirSync(data, { recursive: true });
  writeFileSync(
    join(data, 'config.json'),
    JSON.stringify({ profiles: PROFILES, selectedProfile: 'alpha', ...settings }),
  );
  return startLauncher({ appData, environment: { ...deployedEnvironment(services), ...environment } });
}

const gameOf = (event, id) => event.data.games.find((game) => game.profile === id);

test('a launch of a profile that the settings lack is refused at once and leaves nothing in progress', async ({
  startLauncher,
}) => {
  const launcher = await startWithProfiles(startLauncher);
  const reply = await launcher.request('launch', { profileId: 'nobody' });
  // A refusal alone: no diagnostic for a dialog, and nothing in the log.
  expect(reply).toEqual({ id: reply.id, ok: false, error: 'unknown profile' });
  expect(readFileSync(join(launcher.appData, '.quarlix-launcher', 'logs', 'launcher.log'), 'utf8')).not.toContain(
    'rpc launch',
  );
  const state = await launcher.call('state');
  expect(state.launching).toBe(false);
  expect(state.game).toMatchObject({ state: 'idle', games: [] });
  // Nothing was started in its name.
  expect(existsSync(join(launcher.appData, '.quarlix-launcher', 'instances', 'nobody'))).toBe(false);
});

test('while a launch is prepared, a second one and account changes wait; a stop ends it as cancelled', async ({
  startLauncher,
}) => {
  const launcher = await startWithProfiles(startLauncher);
  const account = await signIn(launcher, services);
  const main = await launcher.document('main');
  const stalled = services.fault('version_manifest', { stall: true });

  // An empty id means the selected profile.
  const from = main.events.lines.length;
  const launch = launcher.request('launch', { profileId: '' });
  await main.events.waitFor((e) => e.type === 'gameState' && gameOf(e, 'alpha')?.state === 'starting', { from });
  expect((await launcher.call('state')).launching).toBe(true);

  const busy = 'a game is already being prepared or this profile is running';
  for (const [method, args, error] of [
    ['launch', { profileId: 'beta' }, busy],
    ['launch', { profileId: 'alpha' }, busy],
    ['loginStart', null, 'Wait until the current launch finishes'],
    ['selectAccount', [account.uuid ?? 'someone'], 'Wait until the current launch finishes'],
    ['removeAccount', [account.uuid ?? 'someone'], 'Wait until the current launch finishes'],
  ]) {
    const reply = await launcher.request(method, args);
    expect(reply, `${method} ${JSON.stringify(args)}`).toMatchObject({ ok: false, error });
    expect('diagnostic' in reply, method).toBe(method !== 'launch');
  }

  const stopFrom = main.events.lines.length;
  expect((await launcher.request('stopGame', ['alpha'])).ok).toBe(true);
  // The step that saw the stop may name itself first.
  expect(await launch).toMatchObject({ ok: false, error: expect.stringMatching(/cancelled$/) });
  const exit = await main.waitForEvent('gameExit');
  expect(exit.data).toEqual({ ok: true, cancelled: true, profile: 'alpha' });
  expect(main.events.lines.slice(stopFrom).some((e) => e.type === 'gameExit')).toBe(true);
  stalled.release();

  const state = await launcher.call('state');
  expect(state.launching).toBe(false);
  expect(state.game).toMatchObject({ state: 'idle', games: [] });
  // The game's log holds the launcher's own start line, not the launcher log.
  expect((await launcher.call('gameLog', ['alpha'])).lines).toContain(
    '[Launcher] Starting Alpha Welt (Minecraft 1.21.11)',
  );
  expect((await launcher.request('launch', { profileId: 'nobody' })).error).toBe('unknown profile');
});

test('the client mod opens a page through its request file, which is deleted before it counts @system', async ({
  startLauncher,
  project,
}) => {
  const launcher = await startWithProfiles(startLauncher);
  const main = await launcher.document('main');
  const data = join(launcher.appData, '.quarlix-launcher');
  const request = join(data, 'open-request.json');
  // As the game would write it: forward slashes and a trailing one, in the system's own form of the folder.
  const folder = join(data, 'instances', 'beta');
  const game = (project.platform === 'wine' ? windowsPath(folder) : folder).replaceAll('\\', '/');
  writeFileSync(request, JSON.stringify({ page: 'accounts', action: 'switch', uuid: 'u-1', game: `${game}/` }));
  await launcher.advanceClock(3000);
  const opened = await main.waitForEvent('open');
  expect(opened.data).toEqual({ page: 'accounts', accountId: 'u-1', action: 'switch', profile: 'beta' });
  expect(existsSync(request)).toBe(false);

  writeFileSync(request, JSON.stringify({ page: 'shop', created: Date.now() - 121000 }));
  const from = main.events.lines.length;
  await launcher.advanceClock(1000);
  await expect.poll(() => existsSync(request)).toBe(false);
  writeFileSync(request, JSON.stringify({ page: 'shop' }));
  await launcher.advanceClock(1000);
  const shop = await main.events.waitFor((e) => e.type === 'open', { from, timeout: main.timeout });
  expect(shop.data).toEqual({ page: 'shop', accountId: '', action: '', profile: '' });
});

test('with closeOnLaunch, the launcher quits 1.5 s after no game is starting any more', async ({ startLauncher }) => {
  test.setTimeout(120000);
  const launcher = await startWithProfiles(startLauncher, {
    // The stand-in runtimes run this machine's Java 17.
    profiles: [{ ...profile('alpha', 'Alpha Welt'), mcVersion: '1.20.1', loader: 'vanilla', vanilla: true }],
    closeOnLaunch: true,
    noConsoleWindow: true,
    jvmArgs: '-Dstandin.script=nowindow,exit:0',
  });
  await signIn(launcher, services);
  const main = await launcher.document('main');
  await launcher.call('launch', { profileId: 'alpha' }, { timeout: 90000 });
  await main.waitForEvent('gameExit');
  // The launcher ends on this move, before it could answer it; the long limit is never reached.
  await launcher.send({ advanceClock: 1500 });
  expect((await launcher.waitForExit()).code).toBe(0);
});

/** Ids of the processes whose command line holds `part`. */
function processesWith(part) {
  return readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .filter((pid) => {
      try {
        return readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(part);
      } catch {
        return false;
      }
    })
    .map(Number);
}

test('with closeOnLaunch and a game that never settles, the launcher quits after 300 s and the game goes on @system', async ({
  startLauncher,
  project,
}) => {
  test.setTimeout(120000);
  const launcher = await startWithProfiles(startLauncher, {
    // The stand-in runtimes run this machine's Java 17.
    profiles: [{ ...profile('alpha', 'Alpha Welt'), mcVersion: '1.20.1', loader: 'vanilla', vanilla: true }],
    closeOnLaunch: true,
    noConsoleWindow: true,
    // A game that never shows a window stays "starting", so only the watchdog's own limit ends the wait.
    jvmArgs: '-Dstandin.script=nowindow',
  });
  await signIn(launcher, services);
  // Wine's processes show their Windows command line.
  const folder = join(launcher.appData, '.quarlix-launcher', 'instances', 'alpha');
  const instance = project.platform === 'wine' ? windowsPath(folder) : folder;
  let games = [];
  try {
    const state = await launcher.call('launch', { profileId: 'alpha' }, { timeout: 90000 });
    expect(state.game).toMatchObject({ state: 'starting', profile: 'alpha' });
    games = processesWith(instance);
    expect(games.length).toBeGreaterThan(0);

    await launcher.advanceClock(299000);
    expect((await launcher.call('state')).game.state).toBe('starting');
    await launcher.advanceClock(1000);
    // The launcher ends on this move, before it could answer it.
    await launcher.send({ advanceClock: 1500 });
    expect((await launcher.waitForExit()).code).toBe(0);
    expect(processesWith(instance).length).toBeGreaterThan(0);
  } finally {
    for (const pid of processesWith(instance)) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {}
    }
  }
});

const readText = (file) => readFileSync(file, 'utf8');

test('before the game starts, the instance holds what the client mod reads and broken settings are moved aside', async ({
  startLauncher,
}) => {
  const launcher = await startWithProfiles(startLauncher, {
    selectedProfile: 'beta',
    onlineStatus: 'away',
    statusChanged: 1700000000000,
  });
  await signIn(launcher, services);
  const main = await launcher.document('main');
  const instance = join(launcher.appData, '.quarlix-launcher', 'instances', 'alpha');
  const config = join(instance, 'config');
  mkdirSync(join(config, 'deep', 'er'), { recursive: true });
  writeFileSync(join(config, 'deep', 'er', 'mod.json'), Buffer.alloc(10));
  writeFileSync(join(instance, 'options.txt'), Buffer.alloc(4));
  writeFileSync(join(instance, 'servers.dat'), Buffer.alloc(4));
  mkdirSync(join(instance, 'quarlix'));
  writeFileSync(join(instance, 'quarlix', 'launcher-action.json'), '{"join":"old"}');
  const stalled = services.fault('version_manifest', { stall: true });

  const settingsFile = join(launcher.appData, '.quarlix-launcher', 'config.json');
  const launch = launcher.request('launch', { profileId: 'alpha', join: 'play.example.test' });
  // Remembering the profile is the last step before the route; a stop before it would keep the route's files away.
  await expect.poll(() => JSON.parse(readText(settingsFile)).selectedProfile).toBe('alpha');
  await launcher.call('stopGame', ['alpha']);
  expect((await launch).error).toMatch(/cancelled$/);
  stalled.release();

  expect(readText(join(config, 'quarlix-launcher-managed'))).toBe('1');
  expect(readText(join(config, 'quarlix-launcher-profile.json'))).toBe('{"name":"Alpha Welt"}');
  expect(readText(join(config, 'quarlix-launcher-sync.json'))).toBe(
    '{"onlineStatus":"ONLINE","statusChanged":1700000000000}',
  );
  expect(readText(join(config, 'quarlix-console.properties'))).toBe(
    '#Quarlix Console - turned off by Mirn Client (it has its own console)\r\nautostart=false\r\n',
  );
  expect(readText(join(config, 'quarlix-launcher.properties'))).toContain('#Quarlix Launcher - turned off');
  const action = JSON.parse(readText(join(instance, 'quarlix', 'launcher-action.json')));
  expect(action).toEqual({ action: '', join: 'play.example.test', queueMode: '', created: expect.any(Number) });
  expect(JSON.parse(readText(join(instance, 'quarlix', 'launcher-shop-settings.json'))).coinAdvancements).toBe(true);

  expect(existsSync(join(config, 'deep', 'er', 'mod.json'))).toBe(false);
  expect(existsSync(join(config, 'deep', 'er', 'mod.json.broken'))).toBe(true);
  expect(existsSync(join(instance, 'options.txt.broken'))).toBe(true);
  expect(existsSync(join(instance, 'servers.dat'))).toBe(true);
  const logs = main.events.lines.filter((e) => e.type === 'log').map((e) => e.data);
  expect(logs).toContain('Repaired a broken config file: mod.json (the mod writes it new)');
  expect(logs).toContain('Repaired a broken config file: options.txt (the mod writes it new)');
  const status = main.events.lines.find((e) => e.type === 'status' && e.data.stage === 'Checking mods');
  expect(status?.data).toMatchObject({ done: 0, total: 1 });
});

/** A stand-in official launcher that notes its start beside itself. */
function fakeOfficialLauncher(folder) {
  const exe = join(folder, 'Minecraft Launcher', 'MinecraftLauncher.exe');
  mkdirSync(dirname(exe), { recursive: true });
  writeFileSync(exe, `#!/bin/sh\necho started > "${exe}.ran"\n`);
  chmodSync(exe, 0o755);
  return exe;
}

test('the official route writes our entry beside foreign ones, keeps a backup and opens the launcher', async ({
  startLauncher,
  project,
}) => {
  test.skip(project.platform !== 'linux', 'the stand-in launcher is a shell script');
  const programs = test.info().outputPath('Programme');
  // A folder of that name in the first place is no launcher; the file in the second place is.
  mkdirSync(join(programs, 'x86', 'Minecraft Launcher', 'MinecraftLauncher.exe'), { recursive: true });
  const exe = fakeOfficialLauncher(join(programs, 'x64'));
  const launcher = await startWithProfiles(
    startLauncher,
    { memoryMb: 3072, jvmArgs: ' -Dmirn.test=1 ' },
    { 'ProgramFiles(x86)': join(programs, 'x86'), ProgramFiles: join(programs, 'x64') },
  );
  const minecraft = join(launcher.appData, '.minecraft');
  mkdirSync(minecraft, { recursive: true });
  const foreign =
    '{"settings":{"keepLauncherOpen":true},"profiles":{"own":{"name":"Mine","type":"custom"},' +
    '"quarlix-beta":{"resolution":{"width":800},"name":"old","created":"2020-01-01T00:00:00Z","type":"latest-release"}},' +
    '"version":3}';
  writeFileSync(join(minecraft, 'launcher_profiles.json'), foreign);
  const instance = join(launcher.appData, '.quarlix-launcher', 'instances', 'beta');

  const reply = await launcher.request('launch', { profileId: 'beta', mode: 'official' });
  expect(reply.error).toBeUndefined();
  expect(reply.ok).toBe(true);
  const state = await launcher.call('state');
  expect(state).toMatchObject({ launching: false, game: { state: 'idle', games: [] } });
  await expect.poll(() => existsSync(`${exe}.ran`)).toBe(true);

  expect(readFileSync(join(minecraft, 'launcher_profiles.json.quarlix-backup'), 'utf8')).toBe(foreign);
  const written = JSON.parse(readFileSync(join(minecraft, 'launcher_profiles.json'), 'utf8'));
  expect(Object.keys(written)).toEqual(['settings', 'profiles', 'version']);
  expect(Object.keys(written.profiles)).toEqual(['own', 'quarlix-beta']);
  expect(written.profiles.own).toEqual({ name: 'Mine', type: 'custom' });
  const entry = written.profiles['quarlix-beta'];
  expect(Object.keys(entry)).toEqual([
    'resolution',
    'name',
    'created',
    'type',
    'lastVersionId',
    'gameDir',
    'lastUsed',
    'javaArgs',
    'icon',
  ]);
  expect(entry).toMatchObject({
    resolution: { width: 800 },
    name: 'Beta (Quarlix)',
    created: '2020-01-01T00:00:00Z',
    type: 'custom',
    gameDir: instance,
    javaArgs: '-Xmx3072M -XX:+UseG1GC -Dmirn.test=1',
  });
  expect(entry.lastVersionId).toMatch(/^fabric-loader-.+-1\.21\.11$/);
  expect(entry.lastUsed).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
  expect(entry.icon).toMatch(/^data:image\/png;base64,iVBOR/);
  expect(existsSync(join(minecraft, 'versions', entry.lastVersionId, `${entry.lastVersionId}.json`))).toBe(true);
  // The official launcher runs the game, so the console switches are not ours to write.
  expect(existsSync(join(instance, 'config', 'quarlix-console.properties'))).toBe(false);
  const logs = (await launcher.document('main')).events.lines.filter((e) => e.type === 'log').map((e) => e.data);
  expect(logs).toContain('The Minecraft Launcher is open - pick the profile "Beta (Quarlix)" and press Play.');
});

test('the official route leaves a broken profile file and its backup untouched, and refuses other loaders', async ({
  startLauncher,
  project,
}) => {
  const launcher = await startWithProfiles(startLauncher, {
    profiles: [
      ...PROFILES,
      { ...profile('forged', 'Forged'), loader: 'forge' },
      { ...profile('plain', 'Plain'), loader: 'vanilla' },
    ],
  });
  const minecraft = join(launcher.appData, '.minecraft');
  mkdirSync(minecraft, { recursive: true });
  writeFileSync(join(minecraft, 'launcher_profiles.json'), '{"profiles": {');
  writeFileSync(join(minecraft, 'launcher_profiles.json.quarlix-backup'), 'older');

  const broken = await launcher.request('launch', { profileId: 'alpha', mode: 'official' });
  expect(broken.ok).toBe(false);
  expect(broken.error).toMatch(/^launcher profile: launcher_profiles\.json is broken, not touching it: /);
  expect(readFileSync(join(minecraft, 'launcher_profiles.json'), 'utf8')).toBe('{"profiles": {');
  expect(readFileSync(join(minecraft, 'launcher_profiles.json.quarlix-backup'), 'utf8')).toBe('older');
  expect(existsSync(join(minecraft, 'launcher_profiles.json.tmp'))).toBe(false);

  // A vanilla profile needs no version profile; with no launcher installed the Store app is the last resort.
  writeFileSync(join(minecraft, 'launcher_profiles.json'), '{}');
  const versions = readdirSync(join(minecraft, 'versions'));
  const vanilla = await launcher.request('launch', { profileId: 'plain', mode: 'official' });
  if (project.platform === 'linux') {
    expect(vanilla.error).toBe('the Minecraft Launcher was not found - install it from minecraft.net');
  }
  const entry = JSON.parse(readFileSync(join(minecraft, 'launcher_profiles.json'), 'utf8')).profiles['quarlix-plain'];
  expect(entry.lastVersionId).toBe('1.21.11');
  expect(readdirSync(join(minecraft, 'versions'))).toEqual(versions);

  const forge = await launcher.request('launch', { profileId: 'forged', mode: 'official' });
  expect(forge.error).toBe(
    'forge packs only start with the launcher itself - turn off "Official Minecraft Launcher" in the settings',
  );
  const state = await launcher.call('state');
  expect(state).toMatchObject({ launching: false, game: { state: 'idle', games: [] } });
});

/** Makes the file impossible to delete, also for root; gives the undo, or nothing when the system cannot. */
function pinFile(file) {
  if (spawnSync('chattr', ['+i', file]).status === 0) return () => spawnSync('chattr', ['-i', file]);
  if (process.getuid?.() === 0) return undefined;
  const folder = dirname(file);
  chmodSync(folder, 0o555);
  return () => chmodSync(folder, 0o755);
}

test('a request file that cannot be deleted is never acted on', async ({ startLauncher, project }) => {
  test.skip(project.platform !== 'linux', 'the file is pinned through the Linux file system');
  const launcher = await startWithProfiles(startLauncher);
  const main = await launcher.document('main');
  const request = join(launcher.appData, '.quarlix-launcher', 'open-request.json');
  writeFileSync(request, JSON.stringify({ page: 'shop' }));
  const unpin = pinFile(request);
  test.skip(!unpin, 'this system cannot keep a file from being deleted');
  try {
    for (const ms of [3000, 1000, 1000]) await launcher.advanceClock(ms);
  } finally {
    unpin();
  }
  // A request that counts comes after it; the pinned one was never seen.
  writeFileSync(request, JSON.stringify({ page: 'chat' }));
  await launcher.advanceClock(1000);
  await main.waitForEvent('open');
  expect(main.events.lines.filter((e) => e.type === 'open').map((e) => e.data.page)).toEqual(['chat']);
});
