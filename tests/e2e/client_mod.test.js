import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { clientJar } from '../services/community.js';
import { startServices } from '../services/index.js';
import { sha256 } from '../services/kit/content.js';
import { expect, test } from './kit/fixtures.js';
import { deployedEnvironment } from './kit/stand_ins.js';

// The community's client mod reaches the built-in profile from the backend's release, checked before it replaces
// the jar in place; the backend's answers also feed the news, and a login to it never travels to an http address.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services.stop();
});

const mods = (launcher) => join(launcher.appData, '.quarlix-launcher', 'instances', 'quarlix', 'mods');
const jars = (launcher) =>
  readdirSync(mods(launcher))
    .filter((name) => name.endsWith('.jar'))
    .sort();

async function start(startLauncher, deployment = services.deployment) {
  const launcher = await startLauncher({ environment: deployedEnvironment(services, deployment) });
  await launcher.waitForWindow('main', 'show');
  return launcher;
}

test('the built-in profile gets the released client jar, and a damaged release never replaces it', async ({
  startLauncher,
}) => {
  const launcher = await start(startLauncher);
  await launcher.call('installProject', ['quarlix', 'sodium', 'mod']);
  expect(jars(launcher)).toContain('quarlix-client-1_4_2.jar');
  const installed = readFileSync(join(mods(launcher), 'quarlix-client-1_4_2.jar'));
  expect(sha256(installed)).toBe(services.community.releases['1.21.11'].sha256);
  expect(services.requestsTo('/client/latest?mc=1.21.11')).toHaveLength(1);
  expect(services.community.violations).toEqual([]);

  // A release whose file does not match its digest: the installed jar stays as it was.
  services.community.setRelease('1.21.11', '1.5.0');
  services.community.releases['1.21.11'].sha256 = sha256('something else');
  const damaged = await launcher.request('installProject', ['quarlix', 'lithium', 'mod']);
  expect(damaged.error).toContain('the downloaded client is damaged (checksum)');
  expect(jars(launcher).filter((name) => name.startsWith('quarlix-client'))).toEqual(['quarlix-client-1_4_2.jar']);
  expect(readFileSync(join(mods(launcher), 'quarlix-client-1_4_2.jar'))).toEqual(installed);

  // A good newer release replaces the old jar, and an extra copy under another name goes.
  writeFileSync(join(mods(launcher), 'my-copy.jar'), clientJar('0.9'));
  services.community.setRelease('1.21.11', '1.5.0');
  await launcher.call('installProject', ['quarlix', 'lithium', 'mod']);
  expect(jars(launcher).filter((name) => name.startsWith('quarlix') || name === 'my-copy.jar')).toEqual([
    'quarlix-client-1_5_0.jar',
  ]);

  // Offline with the jar in place, the profile keeps it.
  services.offline(true);
  await launcher.call('installProject', ['quarlix', 'lithium', 'mod']).catch(() => {});
  expect(jars(launcher)).toContain('quarlix-client-1_5_0.jar');
});

test('a deployment without a backend skips the client mod with one log line', async ({ startLauncher }) => {
  const { backendUrl, ...withoutBackend } = services.deployment;
  const launcher = await start(startLauncher, withoutBackend);
  await launcher.call('installProject', ['quarlix', 'sodium', 'mod']);
  expect(jars(launcher).some((name) => name.startsWith('quarlix-client'))).toBe(false);
  expect(services.requestsTo('backend.quarlix.test')).toEqual([]);
  const log = readFileSync(join(launcher.appData, '.quarlix-launcher', 'logs', 'launcher.log'), 'utf8');
  expect(log.match(/no source configured/g)).toHaveLength(1);
});

test('news come from the remote configuration, and an http backend setting is not used', async ({ startLauncher }) => {
  const launcher = await start(startLauncher);
  const document = await launcher.document();
  await document.waitForEvent('notice', (data) => data === services.community.notice);
  const news = await launcher.call('news');
  expect(news.map(({ title }) => title)).toEqual(services.community.news.map(({ title }) => title));

  await launcher.call('saveSettings', [{ backendUrl: 'http://backend.quarlix.test' }]);
  const state = await launcher.call('state');
  expect(state.backendUrl).toBe('https://backend.quarlix.test');
  expect(existsSync(join(launcher.appData, '.quarlix-launcher', 'backend.dat'))).toBe(false);
});

test('a backend typed into the settings serves neither the client mod nor the launcher updates', async ({
  startLauncher,
}) => {
  // Somebody else's server that the player was talked into entering: its digests would match its own files.
  const elsewhere = 'elsewhere.quarlix.test';
  const bytes = Buffer.from('not a launcher');
  services
    .host(elsewhere)
    .get('/client/latest', () => ({ version: '9.9.9', sha256: sha256(bytes), url: `https://${elsewhere}/x.jar` }))
    .get('/launcher/latest', () => ({ version: '9.9.9', url: `https://${elsewhere}/x.exe`, sha256: sha256(bytes) }));
  services.community.setLauncherRelease('release', { version: '0.3.124', bytes: Buffer.from('next') });
  const launcher = await start(startLauncher);
  await launcher.call('saveSettings', [{ backendUrl: `https://${elsewhere}` }]);

  await launcher.call('installProject', ['quarlix', 'sodium', 'mod']);
  expect(jars(launcher)).toContain('quarlix-client-1_4_2.jar');
  // A copy in the build's folder only reports what it would install.
  expect(await launcher.call('checkUpdate')).toMatchObject({ state: 'dev', version: '0.3.124' });
  expect(services.requestsTo(new RegExp(`${elsewhere}/(client|launcher)/`))).toEqual([]);
});
