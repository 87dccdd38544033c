import { execFile, execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { freshFolder } from './kit/launcher.js';
import { programCommand } from './kit/programs.js';

// The mod loaders against the stand-ins: which exist for a version, and their installation, which a real JVM runs.

const run = promisify(execFile);

// The stand-in runtime hands over to the JVM of this machine.
function haveJava() {
  try {
    execFileSync('sh', ['-c', 'command -v java']);
    return true;
  } catch {
    return false;
  }
}

const it = test.extend({
  /** Fresh stand-ins and a data folder; `install(loader, mc)` installs one loader there as the launch would. */
  standIns: async ({ project }, use) => {
    const services = await startServices();
    const home = freshFolder();
    const deployment = join(home, 'deployment.json');
    writeFileSync(deployment, JSON.stringify(services.deployment));
    const env = { ...services.env, QUARLIX_DEPLOYMENT: deployment };
    const data = join(home, '.quarlix-launcher');
    /** `cancel` is "after:{ms}" or "when:{path}"; `java` a path or "runtime:{component}". */
    const install = async (loader, mc, cancel, java = 'runtime:java-runtime-delta') => {
      const args = [loader, mc, java, ...(cancel ? [cancel] : [])];
      const {
        command,
        commandArgs,
        env: full,
      } = programCommand(project, 'install-loader', args, {
        ...env,
        APPDATA: home,
      });
      const { stdout } = await run(command, commandArgs, { env: full, timeout: 60_000 });
      return JSON.parse(stdout);
    };
    /** Every path below the home folder, relative to it. */
    const files = () => readdirSync(home, { recursive: true }).sort();
    await use({ services, home, data, env, install, files });
    await services.stop();
    rmSync(home, { recursive: true, force: true });
  },
});

const versionFile = (data, id) => join(data, 'versions', id, `${id}.json`);
const installing = 'Installing the mod loader (runs once, can take a minute)';

it('packLoaders answers five rows from the four catalogues, each asked once in ten minutes', async ({
  standIns: { services, env },
  startLauncher,
}) => {
  const launcher = await startLauncher({ environment: env });
  const row = (id, available, version, quarlix = false) => ({ id, available, version, quarlix });
  const rows = async (mc) =>
    (await launcher.call('packLoaders', [mc])).map(({ id, available, version, quarlix }) =>
      row(id, available, version, quarlix),
    );

  expect(await rows(' 1.21.11 ')).toEqual([
    row('vanilla', true, ''),
    row('fabric', true, '', true),
    row('quilt', true, ''),
    row('forge', true, '61.0.8'),
    row('neoforge', true, '21.11.42'), // the newer build is a beta
  ]);
  // The builds for 26.1.2 are no builds for 26.1, whose only one is a beta.
  expect((await rows('26.1'))[4]).toEqual(row('neoforge', true, '26.1.0.19-beta'));
  expect(await rows('1.6.4')).toEqual([
    row('vanilla', true, ''),
    row('fabric', false, ''),
    row('quilt', false, ''),
    row('forge', false, ''),
    row('neoforge', false, ''),
  ]);
  for (const catalogue of ['/v2/versions/game', '/v3/versions/game', 'promotions_slim.json', '/api/maven/versions']) {
    expect(services.requestsTo(catalogue)).toHaveLength(1);
  }

  await launcher.advanceClock(601_000);
  await rows('1.21.11');
  expect(services.requestsTo('promotions_slim.json')).toHaveLength(2);
});

it('packLoaders still answers with every catalogue unreachable', async ({
  standIns: { services, env },
  startLauncher,
}) => {
  services.offline(true);
  const launcher = await startLauncher({ environment: env });
  const rows = await launcher.call('packLoaders', ['1.21.11']);
  expect(rows.map(({ id, available, version }) => [id, available, version])).toEqual([
    ['vanilla', true, ''],
    ['fabric', false, ''],
    ['quilt', false, ''],
    ['forge', false, ''],
    ['neoforge', false, ''],
  ]);
});

it.describe('installation', () => {
  it.skip(!haveJava(), 'needs a JVM');

  it('installs each of the four loaders once, and offline keeps using them', async ({
    standIns: { services, data, install },
  }) => {
    const expected = {
      fabric: { id: 'fabric-loader-0.19.3-1.21.11', status: [] }, // the first stable one
      quilt: { id: 'quilt-loader-0.30.0-1.21.11', status: [] }, // the first that is no beta
      forge: { id: '1.21.11-forge-61.0.8', status: ['Downloading forge-1.21.11-61.0.8-installer.jar', installing] },
      // This installer knows only the second switch.
      neoforge: { id: 'neoforge-21.11.42', status: ['Downloading neoforge-21.11.42-installer.jar', installing] },
    };
    for (const [loader, { id, status }] of Object.entries(expected)) {
      const installed = await install(loader, '1.21.11');
      expect(installed).toMatchObject({ id, status, inheritsFrom: '1.21.11' });
      expect(installed.libraries.length).toBeGreaterThan(1);
      expect(existsSync(versionFile(data, id))).toBe(true);
    }
    expect(readFileSync(join(data, 'launcher_profiles.json'), 'utf8')).toBe('{"profiles":{}}');
    const installers = readdirSync(join(data, 'cache', 'installers')).sort();
    expect(installers).toEqual([
      'forge-1.21.11-61.0.8-installer.jar',
      'forge-1.21.11-61.0.8-installer.jar.sha1',
      'neoforge-21.11.42-installer.jar',
      'neoforge-21.11.42-installer.jar.sha1',
    ]);

    // Again: Fabric asks nobody, the others ask their catalogue only (Forge also its list of builds), and no
    // installer runs.
    const before = services.requests.length;
    for (const [loader, { id }] of Object.entries(expected)) {
      expect(await install(loader, '1.21.11')).toMatchObject({ id, status: [] });
    }
    expect(services.requests.slice(before).map(({ host }) => host)).toEqual([
      'meta.quiltmc.org',
      'files.minecraftforge.net',
      'files.minecraftforge.net',
      'maven.neoforged.net',
    ]);

    services.offline(true);
    for (const [loader, { id }] of Object.entries(expected)) {
      expect(await install(loader, '1.21.11')).toMatchObject({ id, status: [] });
    }
    expect(await install('vanilla', '1.21.11')).toEqual({ id: null, status: [] });
  });

  it('runs no installer that differs from its repository digest', async ({ standIns: { services, data, install } }) => {
    const jar = join(data, 'cache', 'installers', 'forge-1.21.11-61.0.8-installer.jar');
    services.fault(/installer\.jar$/, { corrupt: true, times: 3 });
    expect(await install('forge', '1.21.11')).toMatchObject({
      error: 'installer: checksum mismatch for forge-1.21.11-61.0.8-installer.jar',
    });
    expect(existsSync(jar)).toBe(false);
    expect(existsSync(versionFile(data, '1.21.11-forge-61.0.8'))).toBe(false);

    // A cached jar that was changed afterwards is fetched again before it runs.
    expect(await install('forge', '1.21.11')).toMatchObject({ id: '1.21.11-forge-61.0.8' });
    rmSync(join(data, 'versions'), { recursive: true });
    writeFileSync(jar, 'not the installer');
    const installed = await install('forge', '1.21.11');
    expect(installed).toMatchObject({ id: '1.21.11-forge-61.0.8' });
    expect(installed.status[0]).toBe('Downloading forge-1.21.11-61.0.8-installer.jar');
  });

  for (const [what, script, error] of [
    ['says why', { exitCode: 1, output: 'a\nb\nc\nd\ne\n' }, 'the loader installer failed: e | d | c | b'],
    ['says nothing', { exitCode: 3 }, 'the loader installer failed: exit code 3'],
  ]) {
    it(`an installer that fails and ${what} leaves no version behind`, async ({
      standIns: { services, data, install },
    }) => {
      Object.assign(services.neoforge.installer, { writesVersion: true, ...script });
      expect(await install('neoforge', '1.21.11')).toMatchObject({ error });
      expect(existsSync(join(data, 'versions', 'neoforge-21.11.42'))).toBe(false);
    });
  }

  it('a cancel ends the installer and removes the version that it wrote', async ({
    standIns: { services, data, install },
  }) => {
    Object.assign(services.forge.installer, { writesVersion: true, hangs: true });
    const file = versionFile(data, '1.21.11-forge-61.0.8');
    const started = Date.now();
    // Once the installer has written the version, it waits for ever.
    expect(await install('forge', '1.21.11', `when:${file}`)).toMatchObject({ error: 'cancelled' });
    expect(Date.now() - started).toBeLessThan(20_000);
    expect(existsSync(file)).toBe(false);
  });

  it('a hostile loader version or library path writes nothing outside its folder', async ({
    standIns: { services, data, install, files },
  }) => {
    services.fabric.loaders = [{ version: '../../../evil', stable: true }];
    expect(await install('fabric', '1.21.11')).toMatchObject({ error: expect.stringMatching(/^unsafe file name/) });

    services.neoforge.builds = { '21.11.50/../../../../evil': '1.21.11' };
    expect(await install('neoforge', '1.21.11')).toMatchObject({ error: expect.stringMatching(/^unsafe file name/) });

    services.host('meta.quiltmc.org').get('/v3/versions/loader/:game/:loader/profile/json', ({ params }) => ({
      id: `quilt-loader-${params.loader}-${params.game}`,
      inheritsFrom: params.game,
      libraries: [{ name: 'a:b:1', downloads: { artifact: { path: '../../../../evil.jar', url: 'https://x.test/' } } }],
    }));
    expect(await install('quilt', '1.21.11')).toMatchObject({
      error: 'library a:b:1: unsafe path "../../../../evil.jar"',
    });
    // Deleted, so that the next call fetches the profile again.
    expect(existsSync(versionFile(data, 'quilt-loader-0.30.0-1.21.11'))).toBe(false);

    expect(files().filter((path) => path.includes('evil'))).toEqual([]);
    expect(services.requestsTo('installer.jar')).toEqual([]);
  });
});

it.describe('older Forge installers', () => {
  const realData = process.env.QUARLIX_TEST_DATA;
  it.skip(!realData, 'QUARLIX_TEST_DATA names no folder of real documents');
  const oldProfile = (build) =>
    JSON.parse(readFileSync(join(realData, 'forge', 'installers', build, 'install_profile.json'), 'utf8'));
  const BUILD = '1.8.9-11.15.1.2318-1.8.9';
  const ID = '1.8.9-forge1.8.9-11.15.1.2318-1.8.9';
  const JAR = `forge-${BUILD}-installer.jar`;
  // No Java at all: these installers never run.
  const noJava = 'no-java-here';
  const installOld = (install, mc = '1.8.9') => install('forge', mc, undefined, noJava);

  it('install without running, named as the repository names them, and offline are found by their own names @system', async ({
    standIns: { services, data, install },
  }) => {
    const served = await services.forge.addOldInstaller(BUILD, oldProfile(BUILD));
    const installed = await installOld(install);
    expect(installed).toMatchObject({ id: ID, inheritsFrom: '1.8.9', status: [`Downloading ${JAR}`, installing] });
    expect(installed.libraries).toContain('net.minecraftforge:forge:1.8.9-11.15.1.2318-1.8.9');
    // The version file is the profile's versionInfo in its order, and the jar's own library lies where install.path
    // says.
    const written = JSON.parse(readFileSync(versionFile(data, ID), 'utf8'));
    expect(JSON.stringify(written)).toBe(JSON.stringify(served.versionInfo));
    const universal = join(data, 'libraries', 'net', 'minecraftforge', 'forge', BUILD, `forge-${BUILD}.jar`);
    expect(existsSync(universal)).toBe(true);
    expect(existsSync(join(data, 'launcher_profiles.json'))).toBe(false);
    expect(services.requestsTo('/jline/')).toEqual([]);

    // 1.6.4 inherits from nothing: the game's jar is copied under the new version's name, as the installer did.
    await services.forge.addOldInstaller('1.6.4-9.11.1.1345', oldProfile('1.6.4-9.11.1.1345'));
    const game = join(data, 'versions', '1.6.4', '1.6.4.jar');
    expect(await installOld(install, '1.6.4')).toMatchObject({
      error: 'Forge needs the jar of Minecraft 1.6.4, which is not downloaded',
    });
    expect(existsSync(join(data, 'versions', '1.6.4-Forge9.11.1.1345'))).toBe(false);
    mkdirSync(join(data, 'versions', '1.6.4'), { recursive: true });
    writeFileSync(game, 'the game');
    expect(await installOld(install, '1.6.4')).toMatchObject({ id: '1.6.4-Forge9.11.1.1345', inheritsFrom: '' });
    expect(readFileSync(join(data, 'versions', '1.6.4-Forge9.11.1.1345', '1.6.4-Forge9.11.1.1345.jar'), 'utf8')).toBe(
      'the game',
    );

    // Again the catalogue and the list of builds only; offline the installed versions by their names.
    const before = services.requests.length;
    expect(await installOld(install)).toMatchObject({ id: ID, status: [] });
    expect(services.requests.slice(before).map(({ url }) => new URL(url).pathname)).toEqual([
      '/net/minecraftforge/forge/promotions_slim.json',
      '/net/minecraftforge/forge/maven-metadata.json',
    ]);
    services.offline(true);
    expect(await installOld(install)).toMatchObject({ id: ID, status: [] });
    expect(await installOld(install, '1.6.4')).toMatchObject({ id: '1.6.4-Forge9.11.1.1345', status: [] });
  });

  const publish = async (services) => services.forge.addOldInstaller(BUILD, oldProfile(BUILD));
  for (const [what, prepare, error] of [
    [
      'an installer damaged on the way',
      async (services) => {
        await publish(services);
        services.fault(/installer\.jar$/, { corrupt: true, times: 3 });
      },
      `installer: checksum mismatch for ${JAR}`,
    ],
    [
      'an installer that is no zip',
      async (services) => {
        await publish(services);
        services.forge.maven.addLibrary(`net.minecraftforge:forge:${BUILD}:installer`, 'no zip');
      },
      expect.stringMatching(new RegExp(`^installer: ${JAR} is no Forge installer: `)),
    ],
    [
      'a library whose checksums both differ',
      async (services) => {
        await publish(services);
        services.fault(/config-1\.2\.1\.jar$/, { corrupt: true, times: 3 });
      },
      'Forge libraries: 1 downloads failed, first: checksum mismatch for config-1.2.1.jar',
    ],
    [
      'a library that differs from its repository digest',
      async (services) => {
        await publish(services);
        services.fault(/launchwrapper-1\.12\.jar$/, { corrupt: true, times: 3 });
      },
      'Forge libraries: 1 downloads failed, first: checksum mismatch for launchwrapper-1.12.jar',
    ],
    [
      'a build that the repository does not list',
      async (services) => {
        await publish(services);
        services.forge.builds['1.8.9'] = ['1.8.9-11.15.1.2300-1.8.9'];
      },
      'Forge builds: the repository lists no build 11.15.1.2318 for Minecraft 1.8.9',
    ],
    [
      'an installer that the repository does not have',
      async (services) => {
        services.forge.promos['1.8.9-recommended'] = '11.15.1.2318';
        services.forge.builds['1.8.9'] = [BUILD];
      },
      `installer: the repository has no ${JAR}`,
    ],
  ]) {
    it(`${what} gives a clear error and leaves no version file @system`, async ({
      standIns: { services, data, install },
    }) => {
      await prepare(services);
      expect(await installOld(install)).toMatchObject({ error });
      expect(existsSync(join(data, 'versions', ID))).toBe(false);
    });
  }

  it('names from the profile write nothing outside their folders @system', async ({
    standIns: { services, data, install, files },
  }) => {
    const profile = oldProfile(BUILD);
    for (const [change, error] of [
      [{ target: '../../evil' }, 'unsafe file name "../../evil"'],
      [{ path: 'net.minecraftforge:forge:../../../../evil' }, expect.stringMatching(/^unsafe path /)],
      [{ filePath: '../evil.jar' }, 'unsafe file name "../evil.jar"'],
      [{ library: 'a.b:../../../../../evil:1' }, expect.stringMatching(/^library a\.b:\.\.\/.*: unsafe path /)],
    ]) {
      const hostile = structuredClone(profile);
      const { library, ...fields } = change;
      Object.assign(hostile.install, fields);
      if (library) hostile.versionInfo.libraries.push({ name: library, url: 'https://maven.minecraftforge.net/' });
      rmSync(join(data, 'cache'), { recursive: true, force: true });
      await services.forge.addOldInstaller(BUILD, hostile);
      expect(await installOld(install), JSON.stringify(change)).toMatchObject({ error });
    }
    expect(files().filter((path) => path.includes('evil'))).toEqual([]);
    expect(existsSync(join(data, 'versions'))).toBe(false);
  });
});
