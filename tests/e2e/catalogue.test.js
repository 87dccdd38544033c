import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';

// The version list and the patch-notes pictures, as the profile pages ask for them.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services.stop();
});

test('the version list and the art are answered, and kept while the services are away', async ({ startLauncher }) => {
  const launcher = await startLauncher({ environment: services.env });
  await launcher.waitForWindow('main', 'show');

  const versions = await launcher.call('mcVersions', []);
  const files = await services.mojang.versions();
  expect(versions.map(({ id }) => id)).toEqual(files.map(({ id }) => id));
  expect(versions[0]).toEqual({ id: '26.3-snapshot-9', type: 'snapshot', released: '2026-08-11T12:00:00+00:00' });
  expect(versions.find(({ id }) => id === 'b1.7.3').type).toBe('old_beta');

  const art = await launcher.call('versionArt', []);
  expect(art['26.2'].title).toBe('Minecraft: Java Edition 26.2');
  expect(art['26.2'].image).toMatch(/^https:\/\/launchercontent\.mojang\.com\/v2\/images\/[0-9a-f]{40}\.png$/);
  expect(art['1.12.2']).toBeUndefined();

  services.offline(true);
  expect(await launcher.call('mcVersions', [])).toEqual(versions);
  expect(await launcher.call('versionArt', [])).toEqual(art);
  expect(services.requestsTo('version_manifest_v2.json')).toHaveLength(1);
  expect(services.requestsTo('javaPatchNotes.json')).toHaveLength(1);
});

test('a failed fetch is the error and is tried again at the next request', async ({ startLauncher }) => {
  const launcher = await startLauncher({ environment: services.env });
  await launcher.waitForWindow('main', 'show');
  services.fault('version_manifest_v2.json', { status: 503, times: 1 });
  services.fault('javaPatchNotes.json', { status: 404, times: 1 });

  // The reply leaves out the address, as it does every address.
  const versions = await launcher.request('mcVersions', []);
  expect(versions).toMatchObject({ ok: false, error: expect.stringMatching(/^version list: .*HTTP 503$/) });
  const art = await launcher.request('versionArt', []);
  expect(art).toMatchObject({ ok: false, error: expect.stringMatching(/HTTP 404$/) });
  expect((await launcher.call('mcVersions', [])).length).toBeGreaterThan(10);
  expect(Object.keys(await launcher.call('versionArt', [])).length).toBeGreaterThan(5);
});
