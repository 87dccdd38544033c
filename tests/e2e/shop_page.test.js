import { writeFileSync } from 'node:fs';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';

// The store and the wardrobe in Chromium against the real core and the stand-in shop: the certificate-signed login
// behind the first request, buying, gifts, the daily reward, equipping, and a backend that refuses or is down.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services?.stop();
});

function environment() {
  const file = test.info().outputPath(`deployment-${Math.random().toString(36).slice(2)}.json`);
  writeFileSync(file, JSON.stringify(services.deployment));
  return { ...services.env, QUARLIX_DEPLOYMENT: file };
}

/** The real page with Ada signed in to Minecraft (by requests, in a first run); every page request is recorded. */
async function shopPage(startLauncher) {
  const first = await startLauncher({ environment: environment() });
  const main = await first.document('main');
  const from = (await first.connected()).lines.length;
  const events = main.events.lines.length;
  await first.call('loginStart');
  const open = await first.waitFor((line) => line.window === 'sign-in' && 'open' in line, { from });
  await first.send({ window: 'sign-in', navigate: services.microsoft.authorize(open.open, 'ada@example.test') });
  await main.events.waitFor((event) => event.type === 'login', { from: events, timeout: main.timeout });
  await first.endSession();

  const launcher = await startLauncher({ page: true, appData: first.appData, environment: environment() });
  const { page } = await launcher.document('main');
  await page.locator('#bootScreen.hidden').waitFor({ state: 'attached' });
  await page.evaluate(() => {
    const real = window.rpc;
    window.__calls = [];
    window.rpc = (method, args) => {
      window.__calls.push([method, args]);
      return real(method, args);
    };
  });
  const calls = (method) =>
    page.evaluate((m) => window.__calls.filter(([name]) => name === m).map(([, args]) => args), method);
  const toast = () => page.locator('.toast').last();
  return { launcher, page, calls, toast };
}

/** Pictures of the page at both window sizes, to look at. */
async function shoot(page, name) {
  for (const [width, height] of [
    [1280, 800],
    [1100, 680],
  ]) {
    await page.setViewportSize({ width, height });
    await page.screenshot({ path: test.info().outputPath(`${name}-${width}.png`) });
  }
}

async function german(page) {
  await page.evaluate(() => window.go('settings'));
  await page.locator('[data-entry="Language"]').click();
  await page.locator('#setLang').selectOption('de');
}

const ada = () => services.community.shop.player('2f9c7a41b3e04d0f8a66c1d25e7b9f03');

test('buying asks twice, a gift reaches a friend, the daily reward counts, and too few credits cannot buy', async ({
  startLauncher,
}) => {
  const bo = services.community.shop.player('7d1e0b95c4a84f6e9b23d8a0f1c5e742', 'BoMines');
  services.community.shop.items[1].name = '<img src=x onerror=window.hit=1>';
  const { page, toast } = await shopPage(startLauncher);
  await page.evaluate(() => window.go('shop'));
  await expect(page.locator('.shop-coins')).toHaveText('1,500 credits');
  await expect(page.locator('#tbCoins')).toHaveText('1,500 credits');
  expect(services.community.shop.certificateLogins).toHaveLength(1);

  await expect(page.locator('[data-item="cosmetic:top_hat"] .shop-name')).toHaveText(
    '<img src=x onerror=window.hit=1>',
  );
  expect(await page.evaluate(() => window.hit)).toBeUndefined();

  await page.locator('#shopSearch').fill('aurora');
  const aurora = page.locator('[data-item="quarlix:aurora"]');
  await aurora.locator('[data-shop-buy]').click();
  await expect(aurora.locator('[data-shop-buy]')).toHaveText('Confirm · 500 credits');
  expect(ada().owned.has('quarlix:aurora')).toBe(false);
  await aurora.locator('[data-shop-buy]').click();
  await expect(toast()).toHaveText(/Aurora Cape is yours/);
  await expect(page.locator('#tbCoins')).toHaveText('1,000 credits');
  expect(ada().owned.has('quarlix:aurora')).toBe(true);

  // After that the crown costs more than Ada has.
  const crown = page.locator('[data-item="cosmetic:crown"]');
  await page.locator('[data-shop-view="sort"]').selectOption('affordable');
  await page.locator('#shopSearch').fill('crown');
  await expect(crown.locator('.shop-actions .btn').first()).toHaveText('200 more credits needed');
  await expect(crown.locator('.shop-actions .btn').first()).toBeDisabled();

  await page.locator('#shopSearch').fill('halo');
  await page.locator('[data-item="cosmetic:halo"] [data-shop-gift]').click();
  await page.locator('#giftTo').fill('no');
  await page.locator('#giftSend').click();
  await expect(toast()).toHaveText(/Enter your friend's Minecraft name/);
  await page.locator('#giftTo').fill('BoMines');
  await page.locator('#giftSend').click();
  await expect(toast()).toHaveText(/Halo sent to BoMines/);
  expect(bo.owned.has('cosmetic:halo')).toBe(true);
  await expect(page.locator('#tbCoins')).toHaveText('600 credits');

  await page.locator('[data-shop-daily]').click();
  await expect(toast()).toHaveText(/\+25 credits · day 1 streak/);
  await expect(page.locator('.shop-days li.done')).toHaveCount(1);
  await expect(page.locator('.shop-daily .btn')).toBeDisabled();

  // With the balance spent elsewhere, a gift cannot be sent.
  bo.owned.delete('cosmetic:halo');
  ada().coins = 0;
  await page.evaluate(() => window.go('home'));
  await page.evaluate(() => window.go('shop'));
  await expect(page.locator('.shop-coins')).toHaveText('0 credits');
  await page.locator('#shopSearch').fill('halo');
  await page.locator('[data-item="cosmetic:halo"] [data-shop-gift]').click();
  await expect(page.locator('#giftSend')).toBeDisabled();
  await expect(page.locator('.shop-warning')).toHaveText('400 more credits needed');
  expect(services.community.shop.certificateLogins).toHaveLength(1);
  expect(services.community.violations).toEqual([]);
  expect(services.microsoft.violations).toEqual([]);

  await page.locator('[data-close]').first().click();
  await page.locator('#shopSearch').fill('');
  await page.locator('[data-shop-view="show"]').selectOption('all');
  await shoot(page, 'store-en');
  await german(page);
  await page.evaluate(() => window.go('shop'));
  await expect(page.locator('.shop-daily .shop-label')).toHaveText('Tägliche Belohnung');
  await shoot(page, 'store-de');
});

test('the wardrobe wears one piece per slot, saves a burst of changes once, and says when the backend is down', async ({
  startLauncher,
}) => {
  for (const id of ['cosmetic:crown', 'cosmetic:top_hat', 'cosmetic:dragon_wings', 'quarlix:aurora'])
    ada().owned.add(id);
  const { page, calls, toast } = await shopPage(startLauncher);
  await page.evaluate(() => window.go('wardrobe'));
  const wear = (kind, id) => page.locator(`[data-closet-card="${kind}:${id}"]`);
  await expect(wear('cosmetic', 'crown')).toHaveText('Wear');

  await wear('cosmetic', 'crown').click();
  await wear('cosmetic', 'top_hat').click();
  await wear('cape', 'quarlix:aurora').click();
  await wear('cosmetic', 'dragon_wings').click();
  await expect(page.locator('.closet-status')).toHaveText('Saved · syncs to the game');
  expect(await calls('wardrobeSet')).toHaveLength(1);
  const saved = services.community.shop.wardrobeSaves;
  expect(saved).toHaveLength(1);
  expect(saved[0].cape).toBe('quarlix:aurora');
  expect(saved[0].loadout.map((piece) => piece.id)).toEqual(['top_hat', 'dragon_wings']);
  await expect(wear('cosmetic', 'crown')).toHaveText('Wear');
  await expect(wear('cosmetic', 'top_hat')).toHaveText('Take off');
  await shoot(page, 'wardrobe-en');

  // Opening the page again shows what the game changed.
  ada().wardrobe = { loadout: [{ id: 'crown', color: 0 }], cape: 'none', capeColor: 0, at: 1 };
  await page.evaluate(() => window.go('home'));
  await page.evaluate(() => window.go('wardrobe'));
  await expect(wear('cosmetic', 'crown')).toHaveText('Take off');

  services.community.shop.down = 503;
  await wear('cosmetic', 'crown').click();
  await expect(page.locator('.closet-status')).toHaveText('Not saved');
  await expect(toast()).toHaveText(/No connection right now/);

  // The store's GETs come from the offline copy while the backend is down; a purchase fails plainly.
  await page.evaluate(() => window.go('shop'));
  await expect(page.locator('.shop-coins')).toHaveText('1,500 credits');
  await page.locator('#shopSearch').fill('halo');
  await page.locator('[data-item="cosmetic:halo"] [data-shop-buy]').click();
  await page.locator('[data-item="cosmetic:halo"] [data-shop-buy]').click();
  await expect(toast()).toHaveText(/No connection right now/);
  expect(ada().owned.has('cosmetic:halo')).toBe(false);
});

test('without any login the store offers to connect and the title bar shows no credits', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true, environment: environment() });
  const { page } = await launcher.document('main');
  await page.locator('#bootScreen.hidden').waitFor({ state: 'attached' });
  await page.evaluate(() => window.go('shop'));
  await expect(page.locator('.shop-connect')).toContainText('Connect your Mirn account');
  await expect(page.locator('.shop-connect .shop-error')).toHaveText('Connect your Mirn account to use the shop');
  await expect(page.locator('#tbCoins')).toBeHidden();
  expect(services.requestsTo('/shop')).toHaveLength(0);
});
