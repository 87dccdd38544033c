import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from './kit/fixtures.js';

// The home, the profile pages and the settings page in Chromium against the real core: what the user makes and
// changes there is in config.json and on the page again after a restart.

async function shownPage(launcher) {
  const { page } = await launcher.document();
  await page.locator('#bootScreen.hidden').waitFor({ state: 'attached' });
  return page;
}

const onDisk = (launcher) =>
  JSON.parse(readFileSync(join(launcher.appData, '.quarlix-launcher', 'config.json'), 'utf8'));

test('a pack made in the wizard is renamed, pinned and deleted, and settings outlive a restart', async ({
  startLauncher,
}) => {
  const first = await startLauncher({ page: true });
  const page = await shownPage(first);
  await page.evaluate(() => window.go('profiles'));
  await page.locator('#newProfile').click();
  await page.locator('.wz-tile[data-client="1"]').click();
  await page.locator('[data-next]').click();
  const version = await page.locator('.wz-list .list-row.active').getAttribute('data-version');
  await page.locator('[data-next]').click();
  // The loader catalogue is not there yet: the wizard falls back to Fabric.
  await expect(page.locator('[data-loader="fabric"]')).toBeEnabled();
  await expect(page.locator('#wzName')).toHaveValue(`Mirn ${version}`);
  await page.locator('#wzName').fill('Survival');
  await page.locator('#wzName').press('Enter');
  await expect(page.locator('.modal')).toHaveCount(0);
  await expect(page.locator('.pf-card .pf-name')).toContainText(['Survival']);

  const card = page.locator('.pf-card', { hasText: 'Survival' });
  await card.locator('[data-pin]').click();
  await expect(card.locator('[data-pin]')).toHaveClass(/\bon\b/);
  await page.locator('[data-ptab="pinned"]').click();
  await expect(page.locator('.pf-card')).toHaveCount(1);
  await page.locator('#profileSearch').fill('nothing like it');
  await expect(page.locator('#pfGrid .empty-title')).toHaveText('Pin a profile with the star');
  await page.locator('#profileSearch').fill('');
  await page.locator('[data-ptab="java"]').click();

  await card.locator('[data-psettings]').click();
  await expect(page.locator('#page-pack')).toHaveClass(/\bactive\b/);
  await page.locator('#pkName').fill('Hardcore');
  await page.locator('#pkAuto').uncheck();
  await page.locator('#pkMem').fill('6144');
  await page.locator('#pkSave').click();
  await expect(page.locator('.pk-name')).toHaveText('Hardcore');

  await page.evaluate(() => window.go('settings'));
  await page.locator('[data-entry="Memory & Java"]').click();
  await page.locator('#setJava').fill('/opt/java/bin/java');
  await page.locator('[data-choice="priority"] [data-value="high"]').click();
  await page.locator('[data-entry="Appearance"]').click();
  await page.locator('[data-choice="windowFrame"] [data-value="system"]').click();
  await page.locator('#setSave').click();
  await expect(page.locator('body > .toast')).toHaveText('Saved - the window frame changes after a restart');
  expect(onDisk(first)).toMatchObject({ javaPath: '/opt/java/bin/java', windowFrame: 'system', priority: 'high' });
  await first.endSession();
  await first.waitForExit();

  const second = await startLauncher({ page: true, appData: first.appData });
  const again = await shownPage(second);
  await again.evaluate(() => window.go('profiles'));
  const kept = again.locator('.pf-card', { hasText: 'Hardcore' });
  await expect(kept.locator('[data-pin]')).toHaveClass(/\bon\b/);
  await again.evaluate(() => window.go('settings'));
  await again.locator('[data-entry="Memory & Java"]').click();
  await expect(again.locator('#setJava')).toHaveValue('/opt/java/bin/java');
  await expect(again.locator('[data-choice="priority"] .seg.active')).toHaveAttribute('data-value', 'high');
  const id = onDisk(second).profiles.find((p) => p.name === 'Hardcore').id;
  expect(onDisk(second).profiles.find((p) => p.id === id).memoryMb).toBe(6144);

  await again.evaluate(() => window.go('profiles'));
  await kept.locator('[data-psettings]').click();
  await again.locator('#pkDelete').click();
  await again.locator('#pkDelete').click();
  await expect(again.locator('#page-profiles')).toHaveClass(/\bactive\b/);
  await expect(again.locator('.pf-card', { hasText: 'Hardcore' })).toHaveCount(0);
  expect(onDisk(second).profiles.map((p) => p.id)).not.toContain(id);
});

test('markup in a profile name or a news post stays text', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true });
  const name = '<img src=x onerror="window.hacked=1">';
  const shown = name.slice(0, 32).trim();
  await launcher.call('createPack', [name, '1.21.4', 'vanilla', true]);
  const page = await shownPage(launcher);
  await page.evaluate(() => window.refreshState());
  await page.evaluate(() => window.go('home'));
  await page.locator('.home-card', { hasText: shown }).click();
  await expect(page.locator('.hero-title')).toHaveText(shown);
  await page.evaluate(() => window.go('profiles'));
  await expect(page.locator('.pf-name').last()).toHaveText(shown);

  // News comes from the community later; here the channel answers with a hostile post.
  const post = { title: name, text: name, tag: '<b>x</b>', image: 'javascript:alert(1)', date: name };
  await page.evaluate((p) => {
    const real = window.rpc;
    window.rpc = (method, args) => {
      if (method !== 'news') return real(method, args);
      const id = 7_000_000;
      setTimeout(() => window.__launcherEvent({ type: 'rpc', data: { id, ok: true, data: [p] } }));
      return id;
    };
    return window.loadNews();
  }, post);
  await page.evaluate(() => window.go('home'));
  await expect(page.locator('.news-card b')).toHaveText(name);
  await expect(page.locator('.news-card .chip')).toHaveText('<b>x</b>');
  await expect(page.locator('.news-card')).toHaveClass(/\bph\b/);
  await page.evaluate(() => window.go('community'));
  await expect(page.locator('.cm-featured .cm-title')).toHaveText(name);
  await expect(page.locator('.cm-featured .cm-banner')).toHaveClass(/\bph\b/);
  expect(await page.locator('#main img[src="x"], .news-card b b, .cm b b').count()).toBe(0);
  expect(await page.evaluate(() => window.hacked)).toBeUndefined();
});
