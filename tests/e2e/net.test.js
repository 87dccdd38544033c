import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from './kit/fixtures.js';

test('the page reads the network state and clears the offline cache @system', async ({ startLauncher }) => {
  const launcher = await startLauncher();
  expect(await launcher.call('netState')).toEqual({ online: true, since: 0 });

  expect(await launcher.call('netCacheClear')).toBeNull();
  const folder = join(launcher.appData, '.quarlix-launcher', 'cache', 'net');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, '0123456789abcdef.json'), '{"at":1,"key":"|news","data":1}');
  expect(await launcher.call('netCacheClear')).toBeNull();
  expect(existsSync(folder)).toBe(false);
});
