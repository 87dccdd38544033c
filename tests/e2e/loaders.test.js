import { execFile, execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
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
    /** `cancel` is "after:{ms}" or "when:{path}". */
    const install = async (loader, mc, cancel) => {
      const args = [loader, mc, 'runtime:java-runtime-delta', ...(cancel ? [cancel] : [])];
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

    // Again: Fabric asks nobody, the others ask their catalogue only, and no installer runs.
    const before = services.requests.length;
    for (const [loader, { id }] of Object.entries(expected)) {
      expect(await install(loader, '1.21.11')).toMatchObject({ id, status: [] });
    }
    expect(services.requests.slice(before).map(({ host }) => host)).toEqual([
      'meta.quiltmc.org',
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
