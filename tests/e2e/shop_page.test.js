import { rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { withGame } from './kit/game.js';
import { bootedPage, standIn } from './kit/page.js';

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

/**
 * The real page with Ada signed in to Minecraft (by requests, in a first run); every page request is recorded. With
 * `game`, the data folder has a game jar, so the home's 3D scene runs.
 */
async function shopPage(startLauncher, { game = false } = {}) {
  const first = await startLauncher({ environment: environment() });
  const main = await first.document('main');
  const from = (await first.connected()).lines.length;
  const events = main.events.lines.length;
  await first.call('loginStart');
  const open = await first.waitFor((line) => line.window === 'sign-in' && 'open' in line, { from });
  await first.send({ window: 'sign-in', navigate: services.microsoft.authorize(open.open, 'ada@example.test') });
  await main.events.waitFor((event) => event.type === 'login', { from: events, timeout: main.timeout });
  await first.endSession();
  // The sign-in logs in to the community too, which may or may not end before the session: the shop finds none.
  rmSync(join(first.appData, '.quarlix-launcher', 'backend.dat'), { force: true });
  if (game) await withGame(first.appData);

  const launcher = await startLauncher({ page: true, appData: first.appData, environment: environment() });
  const page = await bootedPage(launcher);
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
  const { page, calls, toast } = await shopPage(startLauncher);
  await page.evaluate(() => window.go('shop'));
  await expect(page.locator('.shop-coins')).toHaveText('1,500 credits');
  await expect(page.locator('#tbCoins')).toHaveText('1,500 credits');
  expect(services.community.shop.certificateLogins).toHaveLength(1);

  // The switch for credit notes stays as set when the store is drawn again.
  await page.locator('#shopCoinNotes').uncheck();
  await expect(toast()).toHaveText('Credit notifications off');
  await page.evaluate(() => window.go('home'));
  await page.evaluate(() => window.go('shop'));
  await expect(page.locator('#shopCoinNotes')).not.toBeChecked();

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
  expect(await calls('claimCape')).toEqual([['quarlix', 'quarlix:aurora']]);
  expect(await calls('shopClaim')).toEqual([]);
  await expect(page.locator('#tbCoins')).toHaveText('1,000 credits');
  expect(ada().owned.has('quarlix:aurora')).toBe(true);

  // After that the crown costs more than Ada has.
  const crown = page.locator('[data-item="cosmetic:crown"]');
  await page.locator('[data-shop-view="sort"]').selectOption('affordable');
  await page.locator('#shopSearch').fill('crown');
  await expect(crown.locator('.shop-actions .btn').first()).toHaveText('200 more credits needed');
  await expect(crown.locator('.shop-actions .btn').first()).toBeDisabled();

  // A closer look wears the piece on a stage of its own in place of the store, which goes when the store is back.
  const previews = () => page.evaluate(() => window.ZorvCosmetics3D.live().length);
  const before = await previews();
  await page.locator('[data-shop-detail="cosmetic:crown"]').click();
  await expect(page.locator('.shop-detail')).toContainText('A heavy gold crown set with red and blue stones.');
  await expect(page.locator('#shopCrumbs')).toContainText('Crown');
  await expect(page.locator('.shop-detail .shop-actions .btn').first()).toHaveText('200 more credits needed');
  await expect.poll(previews).toBe(before + 1);
  await shoot(page, 'detail-en');
  await page.locator('#shopCrumbs [data-shop-back]').first().click();
  await expect(page.locator('.shop-grid')).toBeVisible();
  await expect.poll(previews).toBe(before);

  // Quick picks are the chat's friends, online ones first.
  await page.evaluate(() => {
    const list = [{ name: 'Zed_Off' }, { name: 'BoMines', online: true }, { name: 'Ada_Two' }];
    window.Chat = { ...window.Chat, friends: () => list };
  });
  await page.locator('#shopSearch').fill('halo');
  await page.locator('[data-item="cosmetic:halo"] [data-shop-gift]').click();
  await expect(page.locator('[data-gift-pick]')).toHaveText(['BoMines', 'Ada_Two', 'Zed_Off']);
  await page.locator('#giftTo').fill('no');
  await page.locator('#giftSend').click();
  await expect(toast()).toHaveText(/Enter your friend's Minecraft name/);
  await page.locator('[data-gift-pick="BoMines"]').click();
  await expect(page.locator('#giftTo')).toHaveValue('BoMines');
  await page.locator('#giftSend').click();
  await expect(toast()).toHaveText(/Halo sent to BoMines/);
  expect(bo.owned.has('cosmetic:halo')).toBe(true);
  await expect(page.locator('#tbCoins')).toHaveText('600 credits');

  // The daily reward can be claimed from the home page too; the store shows the same state.
  await page.evaluate(() => window.go('home'));
  await expect(page.locator('#homeDaily .shop-days li.today')).toHaveCount(1);
  await page.locator('#homeDaily [data-shop-daily]').click();
  await expect(toast()).toHaveText(/\+25 credits · day 1 streak/);
  await expect(page.locator('#homeDaily .shop-days li.done')).toHaveCount(1);
  await expect(page.locator('#homeDaily .btn')).toBeDisabled();
  await shoot(page, 'home-en');
  await page.evaluate(() => window.go('shop'));
  await expect(page.locator('.shop-daily .shop-days li.done')).toHaveCount(1);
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
  await expect(page.locator('#tbCoins')).toHaveText('0 Credits');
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

  // The page's clock stands while the changes are made, so that they count as one burst however slow the machine.
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 60_000);
  await wear('cosmetic', 'crown').click();
  await wear('cosmetic', 'top_hat').click();
  await wear('cape', 'quarlix:aurora').click();
  await wear('cosmetic', 'dragon_wings').click();
  await expect(page.locator('.closet-status')).toHaveText('Saving...');
  await page.clock.runFor(449);
  expect(await calls('wardrobeSet')).toHaveLength(0);
  await page.clock.runFor(2);
  await page.clock.resume();
  await expect(page.locator('.closet-status')).toHaveText('Saved · syncs to the game');
  expect(await calls('wardrobeSet')).toHaveLength(1);
  const saved = services.community.shop.wardrobeSaves;
  expect(saved).toHaveLength(1);
  expect(saved[0].cape).toBe('quarlix:aurora');
  expect(saved[0].loadout.map((piece) => piece.id)).toEqual(['top_hat', 'dragon_wings']);
  await expect(wear('cosmetic', 'crown')).toHaveText('Wear');
  await expect(wear('cosmetic', 'top_hat')).toHaveText('Take off');
  // The preview wears the saved loadout, and its pieces move.
  await expect
    .poll(() => page.evaluate(() => window.ZorvCosmetics3D.live().map((preview) => preview.mounted.join(' '))))
    .toContain('top_hat dragon_wings');
  await shoot(page, 'wardrobe-en');

  // The capes view shows the community capes Ada owns beside her Minecraft ones.
  await page.locator('#page-wardrobe .group-tabs [data-tab="wardrobe#capes"]').click();
  await expect(page.locator('.closet-capes [data-closet-preview]')).toHaveCount(1);
  await expect(page.locator('.closet-capes .sl-name').last()).toHaveText('Aurora');
  await page.locator('[data-closet-preview="aurora"]').click();
  // Any Java player's cape can be looked at by name.
  services.skins.addPlayer('Caped_Cid', { cape: true });
  const find = async (name) => {
    await page.locator('#closetCapePlayer').fill(name);
    await page.locator('[data-closet-find]').click();
  };
  await find('no way');
  await expect(toast()).toHaveText(/Enter a valid Minecraft Java username/);
  await find('Nobody_Here');
  await expect(toast()).toHaveText(/Player or skin not found\./);
  await find('Caped_Cid');
  await expect(page.locator('.closet-find .sl-name')).toHaveText('Caped_Cid');
  await expect(page.locator('.closet-find img.cape-art')).toHaveAttribute('src', '/skin/Caped_Cid.cape.png');
  await shoot(page, 'capes-en');
  await page.locator('#page-wardrobe .group-tabs [data-tab="wardrobe"]').click();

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

test('a purchase, a collection and the daily reward take one press until the core answers, and the credit switch stays as set, through a redraw', async ({
  startLauncher,
}) => {
  ada().coins = 5000;
  const { launcher, page, toast } = await shopPage(startLauncher);
  await page.evaluate(() => window.go('shop'));
  await expect(page.locator('.shop-coins')).toHaveText('5,000 credits');
  const { answer, release, calls } = await standIn(page);
  const halo = page.locator('[data-item="cosmetic:halo"] [data-shop-buy]');
  const bundle = page.locator('.shop-bundle [data-shop-bundle="bundle:angel"]');
  const daily = page.locator('.shop-daily [data-shop-daily]');
  for (const { method, press, told } of [
    {
      method: 'shopClaim',
      press: async () => {
        await halo.click();
        await halo.click();
      },
      told: /Halo is yours/,
    },
    { method: 'shopBundle', press: () => bundle.click(), told: /Angel unlocked!/ },
    { method: 'shopDaily', press: () => daily.click(), told: /\+25 credits · day 1 streak/ },
  ]) {
    await answer({ [method]: 'hold' });
    await press();
    await expect.poll(() => calls(method), method).toHaveLength(1);
    // A search typed meanwhile draws the store again; the press still waits for its reply.
    await page.locator('#shopSearch').fill('halo');
    await page.locator('#shopSearch').fill('');
    await press();
    expect(await calls(method), method).toHaveLength(1);
    await answer({ [method]: undefined });
    const [sent] = await calls(method);
    expect(await release(method, await launcher.call(method, sent)), method).toBe(true);
    await expect(toast(), method).toHaveText(told);
  }
  expect(ada().owned.has('cosmetic:halo')).toBe(true);
  expect(ada().owned.has('cosmetic:angel_boots')).toBe(true);

  const notes = page.locator('#shopCoinNotes');
  await answer({ saveSettings: 'hold' });
  await notes.uncheck();
  await page.locator('#shopSearch').fill('halo');
  await expect(notes).not.toBeChecked();
  expect(await release('saveSettings', null, { error: 'the settings are busy' })).toBe(true);
  await expect(toast()).toHaveText('the settings are busy');
  await expect(notes).toBeChecked();
});

test('a wardrobe change made while a save or the wardrobe itself is on its way stays on screen and at the backend', async ({
  startLauncher,
}) => {
  for (const id of ['cosmetic:crown', 'cosmetic:dragon_wings', 'quarlix:aurora']) ada().owned.add(id);
  const { launcher, page } = await shopPage(startLauncher);
  await page.evaluate(() => window.go('wardrobe'));
  const wear = (kind, id) => page.locator(`[data-closet-card="${kind}:${id}"]`);
  await expect(wear('cosmetic', 'crown')).toHaveText('Wear');
  // The stand-in answers the methods planned; the test's own requests go through it to the core as well.
  const { answer, release, calls } = await standIn(page);
  const saves = services.community.shop.wardrobeSaves;
  // The page's clock stands, so that a save leaves only when the test lets the time run.
  await page.clock.install();
  const pause = async () => page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);

  // A second piece while the first one's save is held: the first save's reply is the core's, given late.
  await pause();
  await answer({ wardrobeSet: 'hold' });
  await wear('cosmetic', 'crown').click();
  await page.clock.runFor(451);
  await expect.poll(() => calls('wardrobeSet')).toHaveLength(1);
  await wear('cosmetic', 'dragon_wings').click();
  await page.clock.runFor(451);
  await answer({ wardrobeSet: undefined });
  const [first] = await calls('wardrobeSet');
  expect(await release('wardrobeSet', await launcher.call('wardrobeSet', first))).toBe(true);
  await page.clock.resume();
  await expect(page.locator('.closet-status')).toHaveText('Saved · syncs to the game');
  await expect(wear('cosmetic', 'dragon_wings')).toHaveText('Take off');
  await expect(wear('cosmetic', 'crown')).toHaveText('Take off');
  expect(saves.at(-1).loadout.map((piece) => piece.id)).toEqual(['crown', 'dragon_wings']);

  // A cape put on while the page's own read of the wardrobe, sent when it was opened again, is held.
  await page.evaluate(() => window.go('home'));
  await pause();
  await answer({ wardrobeGet: 'hold' });
  await page.evaluate(() => window.go('wardrobe'));
  await expect.poll(() => calls('wardrobeGet')).toHaveLength(1);
  await wear('cape', 'quarlix:aurora').click();
  await answer({ wardrobeGet: undefined });
  expect(await release('wardrobeGet', await launcher.call('wardrobeGet'))).toBe(true);
  await page.clock.runFor(451);
  await page.clock.resume();
  await expect(page.locator('.closet-status')).toHaveText('Saved · syncs to the game');
  await expect(wear('cape', 'quarlix:aurora')).toHaveText('Take off');
  await expect(wear('cosmetic', 'dragon_wings')).toHaveText('Take off');
  expect(saves.at(-1)).toMatchObject({ cape: 'quarlix:aurora' });
  expect(saves.at(-1).loadout.map((piece) => piece.id)).toEqual(['crown', 'dragon_wings']);
});

test('the account menu shows the balance, which opens the store, and changes the status through the pill', async ({
  startLauncher,
}) => {
  const { page, calls } = await shopPage(startLauncher);
  const menu = page.locator('.account-menu-panel:not(.closing)');
  // Showing the home asks for the shop state, so the balance stands without a visit to the store.
  await page.evaluate(() => window.go('home'));
  await expect(page.locator('#tbCoins')).toHaveText('1,500 credits');
  await page.locator('.account-pick #accHead').click();
  await expect(menu.locator('.am-coins')).toHaveText(/1,500\s+Mirn Credits/);
  await expect(menu.locator('[data-am="signin"]')).toHaveCount(0);

  // The core's answer is held back a second, as on a busy machine: the menu that comes back shows the new status.
  await page.evaluate(() => {
    const real = window.rpc;
    window.rpc = (method, args) =>
      method === 'setStatus'
        ? new Promise((resolve) => setTimeout(resolve, 1000)).then(() => real(method, args))
        : real(method, args);
  });
  await expect(menu.locator('.am-status')).toContainText('Online');
  await menu.locator('.am-status').click();
  await expect(menu.locator('.am-status')).toContainText('Away');
  expect(await calls('setStatus')).toEqual([['AFK']]);
  await expect(page.locator('#statusLabel')).toHaveText('Away');

  await menu.locator('.am-coins').click();
  await expect(page.locator('#page-shop')).toHaveClass(/\bactive\b/);
  await expect(menu).toHaveCount(0);
  await page.locator('.account-pick #accHead').click();
  await menu.locator('[data-am="switch"]').click();
  await expect(page.locator('.modal .modal-title')).toHaveText('Minecraft accounts');
});

test('without any login the store offers to connect and the title bar shows no credits', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true, environment: environment() });
  const page = await bootedPage(launcher);
  await page.evaluate(() => window.go('shop'));
  await expect(page.locator('.shop-connect')).toContainText('Connect your Mirn account');
  await expect(page.locator('.shop-connect .shop-error')).toHaveText('Connect your Mirn account to use the shop');
  await expect(page.locator('#tbCoins')).toBeHidden();
  // The core's reason reaches a German page in German.
  await page.evaluate(() => window.I18N.set('de'));
  await expect(page.locator('.shop-connect .shop-error')).toHaveText('Verbinde dein Mirn-Konto, um den Shop zu nutzen');
  await page.evaluate(() => window.I18N.set('en'));

  // Connecting with a code takes one press, Enter included, and a refused code stays in its field.
  const { answer, release, calls } = await standIn(page);
  await answer({ chatPair: 'hold' });
  await page.locator('#shopCode').fill('123456');
  await page.locator('[data-shop-pair]').click();
  await expect(page.locator('.shop-connect .field-row')).toHaveAttribute('aria-busy', 'true');
  await page.locator('#shopCode').press('Enter');
  await page.locator('[data-shop-pair]').click();
  expect(await calls('chatPair')).toEqual([['123456']]);
  expect(await release('chatPair', null, { error: 'This code is not valid' })).toBe(true);
  await expect(page.locator('.toast').last()).toHaveText('This code is not valid');
  await expect(page.locator('#shopCode')).toHaveValue('123456');
  await page.locator('.account-pick #accHead').click();
  const menu = page.locator('.account-menu-panel:not(.closing)');
  await expect(menu.locator('[data-am="signin"]')).toBeVisible();
  await expect(menu.locator('.am-coins, .am-status, [data-am="switch"]')).toHaveCount(0);
  expect(services.requestsTo('/shop')).toHaveLength(0);
});

test('every cosmetic mounts on the preview and moves, and leaving the wardrobe stops its frames', async ({
  startLauncher,
}) => {
  const { records } = await import('../../art/cosmetics/generate.js');
  const all = records().map((entry) => entry.id);
  ada().wardrobe = { loadout: all.map((id) => ({ id, color: 0xff0000 })), cape: 'none', capeColor: 0, at: 1 };
  const { page } = await shopPage(startLauncher);
  // The home's own player wears the loadout too; this test follows the wardrobe's stage alone.
  await page.evaluate(() => window.Theme.apply({ ...window.Theme.current, hero3d: false }));
  await page.evaluate(() => window.go('wardrobe'));
  const previews = () => page.evaluate(() => window.ZorvCosmetics3D.live());
  await expect.poll(async () => (await previews())[0]?.mounted.length, { timeout: 20_000 }).toBe(all.length);
  expect(new Set((await previews())[0].mounted)).toEqual(new Set(all));
  await expect.poll(async () => (await previews())[0].running).toBe(true);
  // Particles come, up to the cap.
  await expect.poll(async () => (await previews())[0].particles).toBeGreaterThan(0);
  expect((await previews())[0].particles).toBeLessThanOrEqual(160);
  const { pieces } = (await previews())[0];
  // Gloves and boots hang on the limbs; a colourable piece takes the colour on its named parts only.
  expect(pieces.angel_gloves.on.sort()).toEqual(['body', 'leftArm', 'rightArm']);
  expect(pieces.angel_boots.on.sort()).toEqual(['body', 'leftLeg', 'rightLeg']);
  expect(pieces.crown.on).toEqual(['head']);
  expect(pieces.beanie).toMatchObject({ tinted: ['beanie'], colours: [0xff0000, 0xffffff] });
  expect(pieces.crown).toMatchObject({ tinted: [], colours: [0xffffff] });
  await page.screenshot({ path: test.info().outputPath('everything-worn.png') });

  // Leaving the page stops the frames and gives back the GL context with everything in it; coming back dresses a
  // new stage.
  await page.evaluate(() => {
    const canvas = document.querySelector('#wdStage canvas');
    window.__gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
  });
  await page.evaluate(() => window.go('home'));
  await expect.poll(previews).toEqual([]);
  expect(await page.evaluate(() => window.__gl.isContextLost())).toBe(true);
  await expect(page.locator('#wdStage canvas')).toHaveCount(0);
  await page.evaluate(() => window.go('wardrobe'));
  await expect.poll(async () => (await previews())[0]?.mounted.length, { timeout: 20_000 }).toBe(all.length);
  await expect(page.locator('#wdStage canvas')).toHaveCount(1);
});

/** Counts from now on every WebGL context that a canvas of the page gives. */
const countWebglContexts = (page) =>
  page.evaluate(() => {
    window.__webgl = 0;
    for (const kind of [window.HTMLCanvasElement, window.OffscreenCanvas]) {
      const get = kind.prototype.getContext;
      kind.prototype.getContext = function (type, ...rest) {
        const context = get.call(this, type, ...rest);
        if (context && String(type).includes('webgl')) window.__webgl++;
        return context;
      };
    }
  });

// A canvas that holds a WebGL context gives no 2D one.
const webglCanvases = (page) =>
  page.evaluate(() => [...document.querySelectorAll('canvas')].filter((canvas) => !canvas.getContext('2d')).length);

test('after its process ended the page draws nothing in 3D: no scene, no stages, no cosmetics', async ({
  startLauncher,
}) => {
  ada().wardrobe = { loadout: [{ id: 'crown', color: 0xff0000 }], cape: 'none', capeColor: 0, at: 1 };
  const { launcher, page: first } = await shopPage(startLauncher, { game: true });
  await expect(first.locator('canvas.b-scene.on')).toHaveCount(1);
  await first.evaluate(() => window.go('wardrobe'));
  await expect(first.locator('#wdStage canvas')).toHaveCount(1);
  expect(await webglCanvases(first)).toBe(2);

  const old = await launcher.document();
  await launcher.send({ window: 'main', pageFailed: 'ended' });
  await expect.poll(() => launcher.documents.main && launcher.documents.main !== old).toBe(true);
  const page = await bootedPage(launcher);
  await countWebglContexts(page);

  await page.evaluate(() => window.go('home'));
  await expect(page.locator('body.bstatic')).toHaveCount(1);
  await page.evaluate(() => window.go('wardrobe'));
  await expect(page.locator('#wdStage.unsupported')).toHaveCount(1);
  await page.evaluate(() => window.go('shop'));
  await page.locator('#shopSearch').fill('crown');
  await page.locator('[data-shop-detail="cosmetic:crown"]').click();
  await expect(page.locator('#shopDetailStage.unsupported')).toHaveCount(1);
  const made = await page.evaluate(async () => [
    await window.SkinStage.create(document.createElement('div')),
    window.SkinStage.supported,
    window.ZorvCosmetics3D.live(),
  ]);
  expect(made).toEqual([null, false, []]);
  await page.evaluate(() => window.go('home'));
  await expect(page.locator('canvas.b-scene')).toHaveCount(0);
  expect(await webglCanvases(page)).toBe(0);
  expect(await page.evaluate(() => window.__webgl)).toBe(0);
});

test('signed out, the Emotes view offers to connect as Cosmetics does, and asks for the shop no more than once', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true, environment: environment() });
  const page = await bootedPage(launcher);
  const { calls } = await standIn(page);
  await page.evaluate(() => window.go('wardrobe'));
  const tiles = page.locator('#page-wardrobe .wd-tiles');
  await expect(tiles.locator('[data-closet-connect]')).toBeVisible();
  const asked = (await calls('shopState')).length;
  await page.locator('#page-wardrobe .group-tabs [data-tab="wardrobe#emotes"]').click();
  await expect(tiles.locator('[data-closet-connect]')).toBeVisible();
  await expect(tiles).toContainText('Connect your Mirn account');
  await page.waitForTimeout(500);
  expect((await calls('shopState')).length - asked).toBeLessThanOrEqual(1);
  await tiles.locator('[data-closet-connect]').click();
  await expect(page.locator('.shop-connect')).toBeVisible();
});
