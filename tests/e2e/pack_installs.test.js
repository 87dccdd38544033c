import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { open } from 'node:fs/promises';
import { join } from 'node:path';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { deployedEnvironment } from './kit/stand_ins.js';

// Resource packs installed from the catalogue into a profile's folder, each named in the folder's record, and mod
// changes of one profile beside another's.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services.stop();
});

const OTHER = { id: 'other', name: 'Other', mcVersion: '1.21.11', loader: 'vanilla', memoryMb: 0, created: 1 };

test('packs installed at once into one profile take turns and are both kept, while another profile goes on', async ({
  startLauncher,
  project,
}) => {
  test.skip(project.platform !== 'linux', 'the record is held back through a Linux named pipe');
  const { modrinth } = services;
  modrinth.addProject({ slug: 'bare-bones', title: 'Bare Bones', type: 'resourcepack', loaders: ['minecraft'] });
  modrinth.addVersion('bare-bones', { number: '1.0', loaders: ['minecraft'], fileName: 'bare-bones-1.0.zip' });
  const appData = test.info().outputPath(`App Daten ${Math.random().toString(36).slice(2)} ü`);
  mkdirSync(join(appData, '.quarlix-launcher'), { recursive: true });
  writeFileSync(join(appData, '.quarlix-launcher', 'config.json'), JSON.stringify({ profiles: [OTHER] }));
  const launcher = await startLauncher({ appData, environment: deployedEnvironment(services) });
  const instances = join(appData, '.quarlix-launcher', 'instances');
  const folder = join(instances, 'quarlix', 'resourcepacks');
  mkdirSync(folder, { recursive: true });
  // A pipe in place of the record: whoever reads it waits until the test writes.
  const record = join(folder, '.mirn-projects.json');
  expect(spawnSync('mkfifo', [record]).status).toBe(0);

  const first = launcher.request('installProject', ['quarlix', 'fresh-animations', 'resourcepack']);
  // Opening the pipe waits for the first install to read it.
  const writer = await open(record, 'w');
  const second = launcher.request('installProject', ['quarlix', 'bare-bones', 'resourcepack']);
  // Another profile's install has a lane of its own; the second install of this one waits for the first.
  expect((await launcher.request('installProject', ['other', 'bare-bones', 'resourcepack'])).ok).toBe(true);
  expect(JSON.parse(readFileSync(join(instances, 'other', 'resourcepacks', '.mirn-projects.json'), 'utf8'))).toEqual({
    'bare-bones': 'bare-bones-1.0.zip',
  });
  expect(existsSync(join(folder, 'bare-bones-1.0.zip'))).toBe(false);

  await writer.writeFile('{}');
  await writer.close();
  const replies = [await first, await second];
  expect(replies.map((reply) => reply.ok)).toEqual([true, true]);
  const ids = replies.map((reply) => reply.id);
  const document = await launcher.document('main');
  const arrived = document.answersTo(ids);
  expect(arrived.map((event) => event.data.id)).toEqual(ids);
  expect(JSON.parse(readFileSync(record, 'utf8'))).toEqual({
    'bare-bones': 'bare-bones-1.0.zip',
    'fresh-animations': 'fresh-animations-5.0.zip',
  });
});

test("a mod removal in one profile answers while another profile's install waits for its download", async ({
  startLauncher,
}) => {
  const other = { ...OTHER, loader: 'fabric' };
  const appData = test.info().outputPath(`App Daten ${Math.random().toString(36).slice(2)} ü`);
  const otherMods = join(appData, '.quarlix-launcher', 'instances', other.id, 'mods');
  mkdirSync(otherMods, { recursive: true });
  writeFileSync(join(otherMods, 'old-tool.jar'), 'not a mod of the launcher');
  writeFileSync(join(appData, '.quarlix-launcher', 'config.json'), JSON.stringify({ profiles: [other] }));
  const launcher = await startLauncher({ appData, environment: deployedEnvironment(services) });

  const held = services.fault(/cdn\.modrinth\.com\/data\/.*\/sodium-/, { stall: true });
  const installing = launcher.request('installProject', ['quarlix', 'sodium', 'mod']);
  await held.reached;
  await launcher.call('removeMod', [other.id, 'old-tool.jar']);
  expect(existsSync(join(otherMods, 'old-tool.jar'))).toBe(false);
  held.release();
  expect((await installing).ok).toBe(true);
  const record = join(appData, '.quarlix-launcher', 'instances', 'quarlix', '.quarlix-launcher-mods.json');
  expect(JSON.parse(readFileSync(record, 'utf8'))).toHaveProperty('sodium');
});
