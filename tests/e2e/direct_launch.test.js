import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { deployedEnvironment, signIn } from './kit/stand_ins.js';

// Launches from the request to the game's end against the stand-in catalogue and the stand-in game, in a data folder
// whose name has blanks and an "ü": what a cold start fetches and shows, that a warm one fetches nothing, and that it
// also starts offline.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services?.stop();
});

const FILE_HOSTS = [
  'piston-data.mojang.com',
  'libraries.minecraft.net',
  'resources.download.minecraft.net',
  'maven.fabricmc.net',
  'maven.minecraftforge.net',
];
const fileRequests = () => FILE_HOSTS.reduce((count, host) => count + services.requestsTo(host).length, 0);

/** A signed-in launcher whose settings hold the one profile, selected, and whose game runs `script`. */
async function startWithProfile(startLauncher, profile, script) {
  const appData = test.info().outputPath(`App Daten ${Math.random().toString(36).slice(2)} ü`);
  const data = join(appData, '.quarlix-launcher');
  mkdirSync(join(data, 'instances', profile.id), { recursive: true });
  writeFileSync(join(data, 'instances', profile.id, 'standin-script.txt'), script);
  writeFileSync(
    join(data, 'config.json'),
    JSON.stringify({ profiles: [{ memoryMb: 0, created: 1, ...profile }], selectedProfile: profile.id }),
  );
  const launcher = await startLauncher({ appData, environment: deployedEnvironment(services) });
  await signIn(launcher, services);
  return launcher;
}

/** One launch to its end: the stages in the order of their first `status`, the `gameExit` and the game's log. */
async function play(launcher, profile) {
  const main = await launcher.document('main');
  const from = main.events.lines.length;
  const reply = await launcher.request('launch', { profileId: profile.id });
  expect(reply, JSON.stringify(reply)).toMatchObject({ ok: true });
  const exit = await main.events.waitFor((event) => event.type === 'gameExit', { from, timeout: main.timeout });
  const stages = [];
  for (const event of main.events.lines.slice(from)) {
    if (event.type === 'status' && !stages.includes(event.data.stage)) stages.push(event.data.stage);
  }
  const log = (await launcher.call('gameLog', [profile.id])).lines;
  return { stages, exit: exit.data, log };
}

/** Another launch to its end with the services offline: the game starts, and no file is fetched. */
async function playOffline(launcher, profile) {
  const fetched = fileRequests();
  services.offline(true);
  const again = await play(launcher, profile);
  expect(again.exit).toMatchObject({ ok: true, crash: false });
  expect(fileRequests()).toBe(fetched);
}

const FABRIC = { id: 'alpha', name: 'Alpha Welt', mcVersion: '1.20.1', loader: 'fabric' };

test('a cold Fabric launch fetches and starts in order, a warm one fetches nothing, and one offline still starts @system', async ({
  startLauncher,
}) => {
  const launcher = await startWithProfile(startLauncher, FABRIC, 'nowindow token exit:0');
  const data = join(launcher.appData, '.quarlix-launcher');
  const instance = join(data, 'instances', 'alpha');

  const cold = await play(launcher, FABRIC);
  expect(cold.stages).toEqual([
    'Checking mods',
    'Loading Minecraft 1.20.1',
    'Downloading Java',
    'Downloading libraries',
    'Downloading assets',
    'Starting Minecraft',
  ]);
  expect(cold.exit).toMatchObject({ ok: true, crash: false, cancelled: false, profile: 'alpha' });
  // The game got the account, its launch version and the instance, whose path has blanks and an "ü".
  const gameLines = cold.log.join('\n');
  expect(gameLines).toContain('Setting user: AdaBuilds');
  expect(gameLines).toMatch(/Game version fabric-loader-0\.19\.3-1\.20\.1, directory .*App Daten .* ü.*alpha/);
  expect(gameLines).toMatch(/\[Launcher\] game files: \d+ ms/);
  expect(gameLines).toContain('Stopping!');
  for (const secret of services.microsoft.secrets()) expect(gameLines).not.toContain(secret);
  expect(readFileSync(join(data, 'logs', 'latest-game-alpha.log'), 'utf8')).toContain('Setting user: AdaBuilds');
  expect(existsSync(join(data, 'versions', 'fabric-loader-0.19.3-1.20.1', 'natives'))).toBe(true);
  expect(existsSync(join(instance, 'logs', 'latest.log'))).toBe(true);

  const fetched = fileRequests();
  const warm = await play(launcher, FABRIC);
  expect(warm.exit).toMatchObject({ ok: true, crash: false });
  expect(warm.stages).not.toContain('Downloading Java');
  expect(fileRequests()).toBe(fetched);

  services.offline(true);
  const offline = await play(launcher, FABRIC);
  expect(offline.exit).toMatchObject({ ok: true, crash: false });
  expect(offline.log.join('\n')).toContain('Game version fabric-loader-0.19.3-1.20.1');
});

test("a launch installs the profile's mods, and the next one within the hour asks the mod service nothing", async ({
  startLauncher,
}) => {
  const modded = { id: 'modded', name: 'Mit Mods', mcVersion: '1.20.1', loader: 'fabric', extraMods: ['sodium'] };
  for (const slug of ['sodium', 'fabric-api']) services.modrinth.addVersion(slug, { number: '0.9.0', game: '1.20.1' });
  const launcher = await startWithProfile(startLauncher, modded, 'nowindow exit:0');
  const mods = join(launcher.appData, '.quarlix-launcher', 'instances', 'modded', 'mods');

  const first = await play(launcher, modded);
  expect(first.exit).toMatchObject({ ok: true, crash: false });
  expect(
    readdirSync(mods)
      .filter((name) => name.endsWith('.jar'))
      .sort(),
  ).toEqual(['fabric-api-0.9.0.jar', 'sodium-0.9.0.jar']);
  const asked = services.requestsTo('modrinth.com').length;
  expect(asked).toBeGreaterThan(0);

  const second = await play(launcher, modded);
  expect(second.exit).toMatchObject({ ok: true, crash: false });
  expect(services.requestsTo('modrinth.com')).toHaveLength(asked);
  expect(services.modrinth.violations).toEqual([]);
});

test('the built-in profile gets its mods and the client jar once, asks nothing the next time, and starts offline @system', async ({
  startLauncher,
  project,
}) => {
  // Its game version takes flags of Java 21, which only the Windows stand-in runtime accepts.
  test.skip(project.platform !== 'wine', 'the game needs Java 21');
  // No settings yet: the load creates the community's own profile and selects it.
  const appData = test.info().outputPath(`App Daten ${Math.random().toString(36).slice(2)} ü`);
  const instance = join(appData, '.quarlix-launcher', 'instances', 'quarlix');
  mkdirSync(instance, { recursive: true });
  writeFileSync(join(instance, 'standin-script.txt'), 'nowindow exit:0');
  const launcher = await startLauncher({ appData, environment: deployedEnvironment(services) });
  await signIn(launcher, services);
  const builtin = { id: 'quarlix' };
  const jars = () =>
    readdirSync(join(instance, 'mods'))
      .filter((name) => name.endsWith('.jar'))
      .sort();

  const first = await play(launcher, builtin);
  expect(first.exit, first.log.join('\n')).toMatchObject({ ok: true, crash: false });
  const installed = jars();
  // The default performance mods (Mod Menu is off by default), the community's own and their libraries.
  const wanted = ['c2me-fabric', 'cloth-config', 'dynamic-fps', 'entityculling', 'fabric-api', 'fastquit'];
  wanted.push('ferrite-core', 'immediatelyfast', 'lithium', 'modernfix-mvus', 'reeses-sodium-options', 'scalablelux');
  wanted.push('sodium', 'sodium-extra', 'ukulib', 'ukus-armor-hud');
  expect(installed).toEqual([...wanted.map((slug) => `${slug}-1.0.0.jar`), 'quarlix-client-1_4_2.jar'].sort());
  expect(services.requestsTo('/client/latest?mc=1.21.11')).toHaveLength(1);
  const asked = services.requestsTo('modrinth.com').length;

  const second = await play(launcher, builtin);
  expect(second.exit).toMatchObject({ ok: true, crash: false });
  expect(services.requestsTo('modrinth.com')).toHaveLength(asked);
  expect(jars()).toEqual(installed);

  services.offline(true);
  const offline = await play(launcher, builtin);
  expect(offline.exit).toMatchObject({ ok: true, crash: false });
  expect(jars()).toEqual(installed);
  expect(services.modrinth.violations).toEqual([]);
});

test('an old version starts with its own Java and legacy assets, and again offline @system', async ({
  startLauncher,
}) => {
  const old = { id: 'alt', name: 'Alte Zeiten', mcVersion: '1.8.9', loader: 'vanilla' };
  const launcher = await startWithProfile(startLauncher, old, 'nowindow exit:0');
  const data = join(launcher.appData, '.quarlix-launcher');

  const first = await play(launcher, old);
  expect(first.stages).toEqual([
    'Checking mods',
    'Loading Minecraft 1.8.9',
    'Downloading Java',
    'Downloading libraries',
    'Downloading assets',
    'Starting Minecraft',
  ]);
  expect(first.exit).toMatchObject({ ok: true, crash: false });
  expect(first.log.join('\n')).toMatch(/Game version 1\.8\.9, directory .*alt/);
  expect(existsSync(join(data, 'runtime', 'jre-legacy', '.complete'))).toBe(true);

  await playOffline(launcher, old);
});

// Not under Wine: the stand-in installer needs a Java of this machine.
test('Forge runs its installer once and plays its copy of the client jar, then offline', async ({ startLauncher }) => {
  const forge = { id: 'schmiede', name: 'Schmiede', mcVersion: '1.20.1', loader: 'forge' };
  const launcher = await startWithProfile(startLauncher, forge, 'nowindow exit:0');
  const data = join(launcher.appData, '.quarlix-launcher');

  const first = await play(launcher, forge);
  expect(first.stages).toEqual([
    'Checking mods',
    'Loading Minecraft 1.20.1',
    'Downloading Java',
    'Downloading Minecraft 1.20.1',
    'Installing the mod loader',
    'Downloading libraries',
    'Downloading assets',
    'Starting Minecraft',
  ]);
  expect(first.exit).toMatchObject({ ok: true, crash: false });
  const id = '1.20.1-forge-47.4.10';
  expect(first.log.join('\n')).toContain(`Game version ${id}`);
  expect(readFileSync(join(data, 'versions', id, `${id}.jar`))).toEqual(
    readFileSync(join(data, 'versions', '1.20.1', '1.20.1.jar')),
  );

  await playOffline(launcher, forge);
});

// Installers of the older kind, from their real install_profile.json: no installer runs, so no Java is needed for it.
const realData = process.env.QUARLIX_TEST_DATA;
const oldProfile = (build) =>
  JSON.parse(readFileSync(join(realData, 'forge', 'installers', build, 'install_profile.json'), 'utf8'));
const jarName = (name) => {
  const [, artifact, version] = name.split(':');
  return `${artifact}-${version}.jar`;
};
/** The file names of the libraries that the game needs on this system, natives aside. */
const neededJars = ({ versionInfo }) =>
  versionInfo.libraries
    .filter(({ clientreq, natives }) => clientreq !== false && !natives)
    .filter(({ rules }) => !rules || rules.some(({ action, os }) => action === 'allow' && !os))
    .map(({ name }) => jarName(name));

for (const build of ['1.8.9-11.15.1.2318-1.8.9', '1.12.2-14.23.5.2847', '1.6.4-9.11.1.1345']) {
  test(`Forge ${build} from an older installer starts with its tweaker and every library, then warm and offline @system`, async ({
    startLauncher,
  }) => {
    test.skip(!realData, 'QUARLIX_TEST_DATA names no folder of real documents');
    const profile = oldProfile(build);
    await services.forge.addOldInstaller(build, profile);
    const { minecraft: mc, target: id } = profile.install;
    const forge = { id: 'alte-schmiede', name: 'Alte Schmiede', mcVersion: mc, loader: 'forge' };
    const launcher = await startWithProfile(startLauncher, forge, 'nowindow exit:0');
    const data = join(launcher.appData, '.quarlix-launcher');

    const first = await play(launcher, forge);
    expect(first.exit, first.log.join('\n')).toMatchObject({ ok: true, crash: false });
    expect(first.stages).toContain('Installing the mod loader');
    const log = first.log.join('\n');
    expect(log).toContain(`Game version ${id}`);
    const [, tweaker, classPath] = /Tweaker (\S+), class path (.*)/.exec(log);
    expect(profile.versionInfo.minecraftArguments).toContain(`--tweakClass ${tweaker}`);
    const entries = classPath.split(' ');
    expect(entries).toEqual(expect.arrayContaining(neededJars(profile)));
    expect(entries.at(-1)).toBe(`${id}.jar`);
    if (!profile.versionInfo.inheritsFrom) {
      // It stands alone: its own libraries, and none of the game's version file.
      expect(entries.filter((entry) => !entry.includes('-natives-'))).toEqual([...neededJars(profile), `${id}.jar`]);
    }
    expect(log).not.toMatch(/Tweaker .*, missing/);
    // What only the server needs stays away.
    for (const { name } of profile.versionInfo.libraries.filter(({ clientreq }) => clientreq === false)) {
      expect(entries).not.toContain(jarName(name));
    }
    expect(existsSync(join(data, 'runtime', 'jre-legacy', '.complete'))).toBe(true);
    expect(services.requestsTo(/installer\.jar$/)).toHaveLength(1);

    const fetched = fileRequests();
    const warm = await play(launcher, forge);
    expect(warm.exit).toMatchObject({ ok: true, crash: false });
    expect(fileRequests()).toBe(fetched);

    await playOffline(launcher, forge);
  });
}
