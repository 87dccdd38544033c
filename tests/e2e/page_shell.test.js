import { expect, test } from './kit/fixtures.js';

// The page shell in Chromium against the real core: it starts clean, every section opens, and what the user chose
// comes back from the program when the browser storage is gone.

const PAGES = [
  'home',
  'pvp',
  'community',
  'article',
  'profiles',
  'pack',
  'mods',
  'clips',
  'shop',
  'wardrobe',
  'skinchanger',
  'partners',
  'hosting',
  'chat',
  'client',
  'bedrock',
  'stats',
  'console',
  'settings',
  'design',
  'replays',
];

/** Collects console errors and failed or missing files of the page from now on. */
function watchProblems(page) {
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('requestfailed', (request) => problems.push(`failed: ${request.url()}`));
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`${response.status()}: ${response.url()}`);
  });
  return problems;
}

async function shownPage(launcher) {
  const document = await launcher.document();
  const { page } = document;
  await page.locator('#bootScreen.hidden').waitFor({ state: 'attached' });
  return { document, page };
}

test('the page starts without errors and every section opens', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true });
  const { document, page } = await shownPage(launcher);
  const problems = watchProblems(page);
  await page.reload();
  await page.locator('#bootScreen.hidden').waitFor({ state: 'attached' });

  await expect(page.locator('#tbTitle')).toHaveText(/^Mirn Client \d/);
  for (const name of PAGES) {
    await page.evaluate((target) => window.go(target), name);
    await expect(page.locator(`#page-${name}`)).toHaveClass(/\bactive\b/);
    await expect(page.locator('main#main > .page.active')).toHaveCount(1);
    await expect(page.locator(`#page-${name} .page-body`)).not.toBeEmpty();
  }
  await page.locator('#sideLogo').click();
  await expect(page.locator('.modal')).toContainText('Licenses & credits');
  await page.keyboard.press('Escape');
  await expect(page.locator('.modal')).toHaveCount(0);
  expect(problems).toEqual([]);
  expect(document.scriptErrors).toEqual([]);
});

test('language, accent and brand come back from the program with empty browser storage', async ({ startLauncher }) => {
  const first = await startLauncher({ page: true });
  const { page } = await shownPage(first);
  await page.evaluate(() => window.go('settings'));
  await page.locator('#setLang').selectOption('de');
  await expect(page.locator('nav.side [data-page="home"] .nav-label')).toHaveText('Start');
  await page.evaluate(() => window.go('design'));
  await page.locator('[data-brand="tesmoor"]').click();
  await page.locator('[data-colour-key="accent"]').fill('#9b4dff');
  // The theme and brand are saved by requests, the storage by the mirroring, each after its own short wait.
  await expect
    .poll(() => first.call('state').then((s) => [s.config.brand, s.config.theme?.accent]), { timeout: 10_000 })
    .toEqual(['tesmoor', '#9b4dff']);
  await page.waitForTimeout(1500);
  await first.endSession();
  await first.waitForExit();

  // Another launcher on the same data folder serves on another port, so the browser storage starts empty.
  const second = await startLauncher({ page: true, appData: first.appData });
  const again = await shownPage(second);
  await expect(again.page.locator('nav.side [data-page="home"] .nav-label')).toHaveText('Start');
  await expect(again.page.locator('body')).toHaveAttribute('data-brand', 'tesmoor');
  const accent = await again.page.evaluate(() => window.Theme.current.accent);
  expect(accent).toBe('#9b4dff');
});

test('markup in a profile name stays text', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true });
  const { page } = await shownPage(launcher);
  const name = '<img src=x onerror="window.hacked=1">';
  await page.evaluate((text) => window.toast(text), name);
  await expect(page.locator('.toast-text')).toHaveText(name);
  expect(await page.evaluate(() => window.hacked)).toBeUndefined();
  expect(await page.locator('.toast img').count()).toBe(0);
});
