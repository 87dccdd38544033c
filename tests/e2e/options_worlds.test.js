import { existsSync, mkdirSync, readFileSync, truncateSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { png } from '../services/kit/content.js';
import { expect, test } from './kit/fixtures.js';
import { bootedPage } from './kit/page.js';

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

test('the worlds tab lists the worlds with their folders, says so when there are none, and drops a late reply', async ({
  startLauncher,
}) => {
  const appData = test.info().outputPath(`App Daten ${Math.random().toString(36).slice(2)} ü`);
  mkdirSync(join(appData, '.quarlix-launcher'), { recursive: true });
  writeFileSync(
    join(appData, '.quarlix-launcher', 'config.json'),
    JSON.stringify({ profiles: [...PROFILES, { ...PROFILES[0], id: 'leer', name: 'Leer' }], selectedProfile: 'welt' }),
  );
  const launcher = await startLauncher({ page: true, appData });
  const page = await bootedPage(launcher);
  await page.evaluate(() => {
    const real = window.rpc;
    window.__opened = [];
    window.rpc = (method, args) => {
      if (method !== 'worldsOpen') return real(method, args);
      window.__opened.push(args);
      setTimeout(() => window.__launcherEvent({ type: 'rpc', data: { id: -1, ok: true, data: null } }));
      return -1;
    };
  });
  const shoot = (name) => page.screenshot({ path: test.info().outputPath(`${name}.png`) });

  await page.evaluate(() => window.openPack('leer', 'worlds'));
  await expect(page.locator('.pk-tab .empty-title')).toHaveText('No worlds yet');
  await shoot('worlds-empty-1280-en');
  await page.locator('.pk-tab [data-world-open=""]').click();
  await expect.poll(() => page.evaluate(() => window.__opened)).toEqual([['leer', '']]);

  const saves = join(instanceOf(launcher), 'saves');
  const now = Date.now() / 1000;
  for (const [name, age, bytes] of [
    ['Insel', 3 * 3600, 2_500_000],
    ['Burg & Turm ü', 60, 2 * 1024 ** 3],
    ['Klein', 86400 * 3, 10],
  ]) {
    mkdirSync(join(saves, name), { recursive: true });
    writeFileSync(join(saves, name, 'level.dat'), Buffer.alloc(bytes > 1024 ** 3 ? 1 : bytes - 1));
    utimesSync(join(saves, name, 'level.dat'), now - age, now - age);
  }
  // A big world without writing gigabytes: a sparse file counts by its size.
  writeFileSync(join(saves, 'Burg & Turm ü', 'region.mca'), '');
  truncateSync(join(saves, 'Burg & Turm ü', 'region.mca'), 2 * 1024 ** 3);
  // A little island: sand around grass on water.
  const island = (x, y) => {
    const d = Math.hypot(x - 8, y - 8);
    return d < 4 ? [80, 160, 60] : d < 6 ? [220, 200, 130] : [50, 100, 200];
  };
  writeFileSync(join(saves, 'Insel', 'icon.png'), await png(16, 16, island));

  await page.evaluate(() => window.openPack('welt', 'worlds'));
  await expect(page.locator('.wl-name')).toHaveText(['Burg & Turm ü', 'Insel', 'Klein']);
  await expect(page.locator('.wl-row .muted')).toHaveText([
    /^Played just now · 2\.0 GB$/,
    /^Played 3 h · 2 MB$/,
    /^Played 3 d · 1 KB$/,
  ]);
  await expect(page.locator('.wl-row').nth(1).locator('img.wl-icon')).toHaveAttribute(
    'src',
    /^data:image\/png;base64,/,
  );
  await expect(page.locator('.wl-row').first().locator('.wl-globe')).toBeVisible();
  await shoot('worlds-filled-1280-en');
  await page.locator('.wl-row', { hasText: 'Insel' }).locator('[data-world-open]').click();
  await expect.poll(() => page.evaluate(() => window.__opened.at(-1))).toEqual(['welt', 'Insel']);

  await page.setViewportSize({ width: 1100, height: 680 });
  await page.evaluate(() => window.I18N.set('de'));
  await expect(page.locator('.wl-head button')).toHaveText('Weltenordner öffnen');
  await shoot('worlds-filled-1100-de');
  await page.evaluate(() => window.openPack('leer', 'worlds'));
  await expect(page.locator('.pk-tab .empty-title')).toHaveText('Noch keine Welten');
  await shoot('worlds-empty-1100-de');

  // A reply for a profile the player has left is not shown.
  await page.evaluate(() => {
    const real = window.rpc;
    window.rpc = (method, args) => {
      if (method !== 'worldsList') return real(method, args);
      window.__late = () => real(method, args);
      return -2;
    };
  });
  await page.evaluate(() => window.openPack('welt', 'worlds'));
  await page.evaluate(() => window.openPack('leer', 'settings'));
  await page.evaluate(() => window.__launcherEvent({ type: 'rpc', data: { id: -2, ok: true, data: [] } }));
  await expect(page.locator('#pkName')).toBeVisible();
  await expect(page.locator('.wl-row')).toHaveCount(0);
});
