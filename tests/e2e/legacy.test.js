import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServices } from '../services/index.js';
import { zip } from '../services/kit/content.js';
import { expect, test } from './kit/fixtures.js';
import { deployedEnvironment } from './kit/stand_ins.js';

// The requests of older front ends, which see a profile as a name, a game version and a slug.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services.stop();
});

async function start(startLauncher) {
  const launcher = await startLauncher({ environment: deployedEnvironment(services) });
  await launcher.waitForWindow('main', 'show');
  return launcher;
}

test('instances are made from a name and a version, and their log is read from its end', async ({ startLauncher }) => {
  const launcher = await start(startLauncher);
  expect(await launcher.call('legacyCreateProfile', ['  My Pack ', ' 1.21.11 '])).toEqual({
    name: 'My Pack',
    version: '1.21.11',
    slug: 'my_pack',
  });
  expect((await launcher.call('legacyCreateProfile', ['My Pack', '1.20.1+build.5'])).slug).toBe('my_pack-2');
  for (const version of ['1', '1.2.3.4.5', 'v1.21', '1.21 pre 1', '', '../1.21']) {
    expect(await launcher.request('legacyCreateProfile', ['X', version]), version).toMatchObject({
      error: 'invalid Minecraft version',
    });
  }
  expect(await launcher.request('legacyCreateProfile', ['  ', '1.21'])).toMatchObject({
    error: 'please enter an instance name',
  });

  expect(await launcher.call('legacyReadGameLog', [''])).toBe('No latest.log found yet for My Pack');
  const logs = join(launcher.appData, '.quarlix-launcher', 'instances', 'my_pack-2', 'logs');
  mkdirSync(logs, { recursive: true });
  writeFileSync(join(logs, 'latest.log'), `x${'a'.repeat(50000)}`);
  expect(await launcher.call('legacyReadGameLog', [''])).toBe('a'.repeat(50000));
  expect(await launcher.request('legacyReadGameLog', ['nobody'])).toMatchObject({ error: 'unknown profile' });
});

test('Modrinth versions for Fabric, and a Modrinth pack installed as a new instance', async ({ startLauncher }) => {
  services.modrinth.addProject({ slug: 'speedy', title: 'Speedy', type: 'modpack' });
  services.modrinth.addVersion('speedy', {
    number: '3.1',
    loaders: ['fabric'],
    fileName: 'Speedy 3.1.mrpack',
    bytes: zip({
      'modrinth.index.json': {
        name: 'Speedy',
        dependencies: { minecraft: '1.21.11', 'fabric-loader': '0.16.10' },
        files: [],
      },
      'overrides/options.txt': 'fov:70',
    }),
  });
  const launcher = await start(startLauncher);
  const rows = await launcher.call('legacyModVersions', ['sodium', '']);
  expect(rows).toHaveLength(1);
  expect(rows[0]).toMatchObject({ version_number: '1.0.0', game_versions: ['1.21.11'], filename: 'sodium-1.0.0.jar' });
  expect(
    services.requestsTo('/v2/project/sodium/version?game_versions=%5B%221.21.11%22%5D&loaders=%5B%22fabric%22%5D'),
  ).toHaveLength(1);
  expect(await launcher.request('legacyModVersions', ['  '])).toMatchObject({ error: 'missing Modrinth project' });

  const answer = await launcher.call('legacyInstallModpack', ['speedy', 'Speedy']);
  expect(answer).toEqual({ instance: { name: 'Speedy', version: '1.21.11', slug: 'speedy' } });
  expect(services.modrinth.violations).toEqual([]);
});
