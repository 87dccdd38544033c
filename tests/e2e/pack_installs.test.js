import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { deployedEnvironment } from './kit/stand_ins.js';

// Resource packs installed from the catalogue into a profile's folder, each named in the folder's record.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services.stop();
});

test('two packs installed at once are both kept in the record', async ({ startLauncher, project }) => {
  test.skip(project.platform !== 'linux', 'the record is held back through a Linux named pipe');
  const { modrinth } = services;
  modrinth.addProject({ slug: 'bare-bones', title: 'Bare Bones', type: 'resourcepack', loaders: ['minecraft'] });
  modrinth.addVersion('bare-bones', { number: '1.0', loaders: ['minecraft'], fileName: 'bare-bones-1.0.zip' });
  const launcher = await startLauncher({ environment: deployedEnvironment(services) });
  const folder = join(launcher.appData, '.quarlix-launcher', 'instances', 'quarlix', 'resourcepacks');
  mkdirSync(folder, { recursive: true });
  // A pipe in place of the record: whoever reads it waits until the test writes, so both installs get that far.
  const record = join(folder, '.mirn-projects.json');
  expect(spawnSync('mkfifo', [record]).status).toBe(0);

  const installs = ['fresh-animations', 'bare-bones'].map((slug) =>
    launcher.request('installProject', ['quarlix', slug, 'resourcepack']),
  );
  await expect
    .poll(() => ['fresh-animations-5.0.zip', 'bare-bones-1.0.zip'].every((name) => existsSync(join(folder, name))))
    .toBe(true);
  await writeFile(record, '{}');
  for (const install of await Promise.all(installs)) expect(install.ok).toBe(true);
  expect(JSON.parse(readFileSync(record, 'utf8'))).toEqual({
    'bare-bones': 'bare-bones-1.0.zip',
    'fresh-animations': 'fresh-animations-5.0.zip',
  });
});
