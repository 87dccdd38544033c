import { expect, test } from './kit/fixtures.js';
import { bootedPage } from './kit/page.js';

// The window's frame in Chromium against the real core: the play dock is a bar of its own above the status line,
// and the title bar's navigation keeps its labels, and its places, at the default size.

const DOCKED = ['profiles', 'mods', 'partners', 'stats', 'settings', 'shop', 'community', 'replays', 'hosting'];
const UNDOCKED = ['home', 'console', 'chat', 'design'];

const box = (page, selector) =>
  page.locator(selector).evaluate((element) => {
    const { top, bottom, left, right, height } = element.getBoundingClientRect();
    return { top, bottom, left, right, height };
  });

test('the play dock is a 72 px bar between the page area and the status line, and the chat panel ends above it', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true });
  const page = await bootedPage(launcher);
  for (const [width, height] of [
    [1280, 800],
    [1100, 680],
  ]) {
    await page.setViewportSize({ width, height });
    for (const name of DOCKED) {
      await page.evaluate((target) => window.go(target), name);
      await expect(page.locator('#playDock'), name).toBeVisible();
      const [main, dock, status] = await Promise.all(['#main', '#playDock', '#dnStatus'].map((s) => box(page, s)));
      expect(dock.height, name).toBe(72);
      // Nothing of the page lies under the dock: the page area ends where the dock begins.
      expect([main.bottom, dock.bottom], name).toEqual([dock.top, status.top]);
    }
    for (const name of UNDOCKED) {
      await page.evaluate((target) => window.go(target), name);
      await expect(page.locator('#playDock'), name).toBeHidden();
      expect((await box(page, '#main')).bottom, name).toBe((await box(page, '#dnStatus')).top);
    }
  }

  await page.evaluate(() => window.go('mods'));
  const before = await box(page, '#playDock');
  await page.locator('#tbFriends').click();
  await expect(page.locator('#socialDock.open')).toBeVisible();
  await expect.poll(() => box(page, '#socialDock')).toMatchObject({ bottom: before.top });
  expect(await box(page, '#playDock')).toEqual(before);
});

test('the navigation keeps its labels at 1280 px in both languages with the chips shown, and icons only below', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true });
  const page = await bootedPage(launcher);
  const entries = page.locator('nav.side .nav-entry');
  // The chips the bar can hold, as a signed-in player with credits and a waiting update sees them.
  const showChips = () =>
    page.evaluate(() => {
      for (const id of ['tbCoins', 'tbUpdate', 'tbQuickPlay']) document.getElementById(id).hidden = false;
      const word = Object.assign(document.createElement('span'), { className: 'chip-word', textContent: ' credits' });
      document.querySelector('#tbCoins span').replaceChildren('12,500', word);
      document.getElementById('accName').textContent = 'LongPlayerName16';
    });
  const places = () => entries.evaluateAll((all) => all.map((entry) => Math.round(entry.getBoundingClientRect().left)));

  for (const language of ['en', 'de']) {
    await page.evaluate((l) => window.I18N.set(l), language);
    await page.setViewportSize({ width: 1280, height: 800 });
    const bare = await places();
    await showChips();
    for (const label of await page.locator('nav.side .nav-label').all()) await expect(label, language).toBeVisible();
    // No entry spills into its neighbour or under the chips.
    const rects = await entries.evaluateAll((all) => all.map((entry) => entry.getBoundingClientRect().toJSON()));
    for (let i = 1; i < rects.length; i++) expect(rects[i].left, language).toBeGreaterThanOrEqual(rects[i - 1].right);
    const next = await box(page, '#tbQuickPlay');
    expect(rects.at(-1).right, language).toBeLessThanOrEqual(next.left);
    expect(bare.length).toBe(6);

    await page.setViewportSize({ width: 1100, height: 680 });
    for (const label of await page.locator('nav.side .nav-label').all()) await expect(label, language).toBeHidden();
    await expect(entries.locator('.ico')).toHaveCount(6);
    await page.reload();
    await page.locator('#bootScreen.hidden').waitFor({ state: 'attached' });
  }
});

test('a note made in one language reads in the language shown when the bell opens', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true });
  const page = await bootedPage(launcher);
  await page.evaluate(() => window.I18N.set('de'));
  await page.evaluate(() => window.notify('info', { en: 'Replay saved', de: 'Replay gespeichert' }));
  await page.evaluate(() => window.I18N.set('en'));
  await page.locator('#tbBell').click();
  await expect(page.locator('#bellPanel .bell-text')).toHaveText('Replay saved');
});
