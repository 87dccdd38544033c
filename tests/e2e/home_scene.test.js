import { randomBytes } from 'node:crypto';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { gameTextures } from '../services/game-textures/index.js';
import { startServices } from '../services/index.js';
import { jar } from '../services/kit/content.js';
import { expect, test } from './kit/fixtures.js';
import { freshFolder } from './kit/launcher.js';

// The home scene in Chromium against the real core, drawn from a game jar of our own pixel textures.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services.stop();
});

/** A data folder whose versions hold a whole-looking client jar (over 5 MiB) with the stand-in textures. */
async function withGame() {
  const appData = join(freshFolder(), 'App Daten');
  const folder = join(appData, '.quarlix-launcher', 'versions', '1.21.11');
  mkdirSync(folder, { recursive: true });
  const pictures = Object.fromEntries(await gameTextures());
  writeFileSync(join(folder, '1.21.11.jar'), await jar({ ...pictures, 'padding.bin': randomBytes(5_400_000) }));
  return appData;
}

async function shownPage(launcher) {
  const { page } = await launcher.document();
  await page.locator('#bootScreen.hidden').waitFor({ state: 'attached' });
  return page;
}

const frames = (page) => page.evaluate(() => window.__mirnScene.debug().info.render.frame);

test('the scene draws behind the home only, and a restart frees what the old one held', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true, appData: await withGame(), environment: services.env });
  const page = await shownPage(launcher);
  await expect(page.locator('canvas.b-scene.on')).toHaveCount(1);
  await expect.poll(() => frames(page)).toBeGreaterThan(2);
  expect(await page.evaluate(() => document.body.classList.contains('bstatic'))).toBe(false);
  // The scene has its own player, so the hero's stays away.
  await expect(page.locator('#heroPlayer')).toHaveCount(0);

  await page.evaluate(() => window.go('profiles'));
  const away = await frames(page);
  await page.waitForTimeout(400);
  expect(await frames(page)).toBe(away);
  await page.evaluate(() => window.go('home'));
  await expect.poll(() => frames(page)).toBeGreaterThan(away);

  await expect.poll(() => page.evaluate(() => window.SCENE_ART.length)).toBe(4);
  const memory = await page.evaluate(async () => {
    const old = window.__mirnScene;
    const before = { ...old.debug().info.memory };
    window.MirnScene.restart();
    await new Promise((resolve) => setTimeout(resolve, 50));
    return { before, after: { ...old.debug().info.memory } };
  });
  expect(memory.before.geometries).toBeGreaterThan(5);
  expect(memory.before.textures).toBeGreaterThan(5);
  expect(memory.after).toEqual({ geometries: 0, textures: 0 });
  await expect(page.locator('canvas.b-scene.on')).toHaveCount(1);
});

test('game modes get pictures from the item textures, two items as one picture, and only known modes', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true, appData: await withGame(), environment: services.env });
  const page = await shownPage(launcher);
  expect(await page.evaluate(() => window.MirnItems.ready)).toBe(true);
  await page.evaluate(() => {
    for (const mode of ['NethPot', 'Mace', 'mace', 'Nothing']) {
      const el = document.createElement('span');
      el.dataset.item = mode;
      el.textContent = 'icon';
      document.body.append(el);
    }
  });
  await expect(page.locator('[data-item="NethPot"].dn-item img')).toHaveCount(1);
  await expect(page.locator('[data-item="Mace"][data-painted="1"] img')).toHaveCount(1);
  await expect(page.locator('[data-item="mace"]')).toHaveText('icon');
  await expect(page.locator('[data-item="Nothing"]')).toHaveText('icon');
  // The potion's second item sits in a black corner of the chestplate's picture.
  const corner = await page.evaluate(async () => {
    const picture = new Image();
    picture.src = window.MirnItems.url('NethPot');
    await picture.decode();
    const g = Object.assign(document.createElement('canvas'), { width: 64, height: 64 }).getContext('2d');
    g.drawImage(picture, 0, 0);
    return [...g.getImageData(32, 32, 1, 1).data];
  });
  expect(corner).toEqual([0, 0, 0, 255]);
});

test('without a game jar the home shows still and at once', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true, environment: services.env });
  const page = await shownPage(launcher);
  await expect(page.locator('body.bstatic.bdusk')).toHaveCount(1);
  await expect(page.locator('canvas.b-scene')).toHaveCount(0);
  expect(await launcher.call('sceneTextures')).toBe(null);
  expect(await page.evaluate(() => window.MirnItems.ready)).toBe(false);
});

test('a still home has the player in the hero: it greets by the hour, plays emotes on a click and cheers on Play', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true, environment: services.env });
  const page = await shownPage(launcher);
  const bubble = page.locator('#heroBubble');
  await expect(page.locator('#heroPlayer canvas')).toHaveCount(1);
  // Nobody is signed in, so the player is called "Player".
  await expect(bubble).toHaveText(
    /^(Still up, Player\?|Good morning, Player!|Hey Player!|Good evening, Player!|Late session, Player\?)$/,
  );

  const said = new Set(['Hey!', 'Hi!', 'Servus!', 'Yeah!', "Let's go!", '♪ ♫', 'Party!', '*dab*', 'Strong!', 'GG EZ']);
  for (const text of ['o7', 'Yep!', 'Floss!', 'HYPE!']) said.add(text);
  await page.locator('#heroPlayer').click();
  await expect(bubble).toBeVisible();
  expect(said.has(await bubble.textContent())).toBe(true);

  // A start that fails at once still had its cheer.
  await page.evaluate(() => {
    const real = window.rpc;
    window.rpc = (method, args) => (method === 'launch' ? Promise.reject(new Error('not now')) : real(method, args));
  });
  await page.locator('#heroActions [data-launch]').click();
  await expect(bubble).toHaveText('Have fun!');

  await page.evaluate(() => window.Theme.apply({ ...window.Theme.current, hero3d: false }));
  await expect(page.locator('#heroPlayer')).toHaveCount(0);
});

test('the two fighters duel in the scene, bout after bout, with their kits drawn', async ({ startLauncher }, info) => {
  const launcher = await startLauncher({ page: true, appData: await withGame(), environment: services.env });
  const page = await shownPage(launcher);
  await expect(page.locator('canvas.b-scene.on')).toHaveCount(1);
  const shots = await page.evaluate(() => {
    const scene = window.__mirnScene;
    scene.stop();
    const { duel } = scene.debug();
    const kits = new Set([duel.kit]);
    const urls = [];
    const start = duel.fighters.map((f) => [f.x, f.z]);
    for (let n = 0; n < 40 && kits.size < 4; n++) {
      scene.step(60);
      kits.add(duel.kit);
      const [a, b] = duel.fighters;
      const [x, z] = [(a.x + b.x) / 2, (a.z + b.z) / 2];
      if (n % 6 === 2) urls.push(...scene.snapshot([{ pos: [x + 1.5, 2.6, z + 5.5], look: [x, 1.1, z] }]));
    }
    const moved = duel.fighters.some((f, i) => Math.hypot(f.x - start[i][0], f.z - start[i][1]) > 0.1);
    return { kits: [...kits], urls, moved, placed: scene.debug().scene.children.length };
  });
  expect(shots.moved).toBe(true);
  expect(shots.kits.length).toBeGreaterThanOrEqual(2);
  shots.urls.forEach((url, i) => {
    writeFileSync(info.outputPath(`duel-${i}.jpg`), Buffer.from(url.split(',')[1], 'base64'));
  });
  expect(shots.urls.length).toBeGreaterThan(2);

  // A crystal, anchor or cart move lifts the hero camera over the fighters, and it comes back down after.
  const heights = await page.evaluate(() => {
    const scene = window.__mirnScene;
    const { duel, camera } = scene.debug();
    const base = camera.position.y;
    for (let n = 0; n < 800 && !duel.view; n++) scene.step(30);
    const found = !!duel.view;
    scene.step(40);
    const spot = duel.view ?? duel.fighters[0];
    const [close] = scene.snapshot([{ pos: [spot.x + 2.5, 2.4, spot.z + 3.5], look: [spot.x, 0.8, spot.z] }]);
    scene.step(60);
    return { base, found, high: camera.position.y, close };
  });
  expect(heights.found).toBe(true);
  expect(heights.high).toBeGreaterThan(heights.base + 3);
  await page.screenshot({ path: info.outputPath('overhead.png') });
  writeFileSync(info.outputPath('move.jpg'), Buffer.from(heights.close.split(',')[1], 'base64'));
  const after = await page.evaluate(() => {
    const scene = window.__mirnScene;
    const { duel, camera } = scene.debug();
    // Back down once no move has wanted the view for two seconds.
    let calm = 0;
    for (let n = 0; n < 800 && calm < 4; n++) {
      scene.step(30);
      calm = duel.view ? 0 : calm + 1;
    }
    return camera.position.y;
  });
  expect(after).toBeLessThan(heights.high - 3);
  await page.screenshot({ path: info.outputPath('hero.png') });
});
