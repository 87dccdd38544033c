import { existsSync, mkdirSync, readFileSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from './kit/fixtures.js';

// The game's options and worlds of a profile, through the page's requests.

const PROFILES = [{ id: 'welt', name: 'Welt', mcVersion: '1.21.11', loader: 'fabric', memoryMb: 0, created: 1 }];

function startWithProfile(startLauncher) {
  const appData = test.info().outputPath(`App Daten ${Math.random().toString(36).slice(2)} ü`);
  const data = join(appData, '.quarlix-launcher');
  mkdirSync(data, { recursive: true });
  writeFileSync(join(data, 'config.json'), JSON.stringify({ profiles: PROFILES, selectedProfile: 'welt' }));
  return startLauncher({ appData });
}

const instanceOf = (launcher) => join(launcher.appData, '.quarlix-launcher', 'instances', 'welt');

test('applyOptions merges into the real options file and cannot add a line of its own @system', async ({
  startLauncher,
}) => {
  const launcher = await startWithProfile(startLauncher);
  const file = join(instanceOf(launcher), 'options.txt');
  mkdirSync(instanceOf(launcher), { recursive: true });
  writeFileSync(file, 'version:4189\r\nrenderDistance:12\r\nlang:de_de\r\n\r\nfov:0.0');
  const reply = await launcher.request('applyOptions', [
    'welt',
    { renderDistance: 8, fov: 0.75, 'evil\nlastServer:x': 1, graphicsMode: 'fast\r\nlastServer:evil', ao: true },
  ]);
  expect(reply).toMatchObject({ ok: true, data: null });
  expect(readFileSync(file, 'utf8')).toBe(
    'version:4189\nrenderDistance:8\nlang:de_de\n\nfov:0.75\ngraphicsMode:fastlastServer:evil\nao:true\n',
  );

  for (const [args, error] of [
    [['welt', ['renderDistance']], 'missing options'],
    [['welt', 'renderDistance:2'], 'missing options'],
    [['welt'], 'missing options'],
    [['', {}], 'unknown profile'],
    [['nobody', { ao: false }], 'unknown profile'],
  ]) {
    expect(await launcher.request('applyOptions', args), JSON.stringify(args)).toMatchObject({ ok: false, error });
  }
  expect(existsSync(join(launcher.appData, '.quarlix-launcher', 'instances', 'nobody'))).toBe(false);
  expect(readFileSync(file, 'utf8')).toContain('renderDistance:8\n');
});

test('worldsList lists worlds newest first and worldsOpen refuses a name that leaves the saves folder @system', async ({
  startLauncher,
}) => {
  const launcher = await startWithProfile(startLauncher);
  expect(await launcher.call('worldsList', ['welt'])).toEqual([]);
  const saves = join(instanceOf(launcher), 'saves');
  const world = (name, seconds) => {
    mkdirSync(join(saves, name), { recursive: true });
    writeFileSync(join(saves, name, 'level.dat'), 'nbt');
    utimesSync(join(saves, name, 'level.dat'), seconds, seconds);
  };
  world('Erste Welt', 1_700_000_000);
  world('Zweite ü', 1_750_000_000);
  writeFileSync(join(saves, 'Erste Welt', 'icon.png'), Buffer.from([0x89, 0x50, 0x4e, 0x47]));
  mkdirSync(join(saves, 'no world'));
  const rows = await launcher.call('worldsList', ['welt']);
  expect(rows).toEqual([
    { folder: 'Zweite ü', name: 'Zweite ü', played: 1_750_000_000_000, icon: '', bytes: 3 },
    {
      folder: 'Erste Welt',
      name: 'Erste Welt',
      played: 1_700_000_000_000,
      icon: 'data:image/png;base64,iVBORw==',
      bytes: 7,
    },
  ]);

  for (const name of ['..', '../..', 'a/b', 'a\\b', 'C:', 'x..y']) {
    expect(await launcher.request('worldsOpen', ['welt', name]), name).toMatchObject({
      ok: false,
      error: 'bad world name',
    });
  }
  for (const method of ['worldsList', 'worldsOpen']) {
    expect(await launcher.request(method, ['nobody', ''])).toMatchObject({ ok: false, error: 'unknown profile' });
  }
});
