import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from './kit/fixtures.js';
import { bootedPage, standIn } from './kit/page.js';

// The overlay card of the Bedrock page in Chromium against the real core, which saves the settings and writes the
// files that a running overlay follows.

async function bedrockPage(startLauncher) {
  const launcher = await startLauncher({ page: true });
  const page = await bootedPage(launcher);
  const { answer, calls, release } = await standIn(page);
  await page.evaluate(() => window.go('bedrock'));
  await page.locator('#ovCard').waitFor();
  return { launcher, page, answer, calls, release };
}

const shoot = (page, name) => page.locator('#ovCard').screenshot({ path: test.info().outputPath(`${name}.png`) });
const dataFile = (launcher, name) => join(launcher.appData, '.quarlix-launcher', name);
const savedOverlay = (launcher) => JSON.parse(readFileSync(dataFile(launcher, 'config.json'), 'utf8')).overlay;

test('the main switch saves at once, other changes once they settle, and a style turns the crosshair on', async ({
  startLauncher,
}) => {
  const { launcher, page, calls } = await bedrockPage(startLauncher);
  await expect(page.locator('#ovBody')).toHaveClass(/\boff\b/);
  await expect(page.locator('#ovBody')).toHaveCSS('pointer-events', 'none');
  await expect(page.locator('#ovAccent')).toHaveValue('#a259ff');
  await expect(page.locator('#ovScaleL')).toHaveText('100%');
  await shoot(page, 'overlay-off-en');

  await page.locator('#ovEnabled').check();
  expect((await calls('saveOverlay')).map(([o]) => o.enabled)).toEqual([true]);
  await expect(page.locator('body > .toast')).toHaveText('Overlay on - it shows up as soon as Bedrock runs');
  await expect(page.locator('#ovBody')).not.toHaveClass(/\boff\b/);

  // Dragging the range: one request, with the last value.
  await page.evaluate(() => {
    const range = document.querySelector('#ovScale');
    for (const value of ['1.2', '1.35', '1.5']) {
      range.value = value;
      range.dispatchEvent(new Event('input', { bubbles: true }));
    }
  });
  await expect(page.locator('#ovScaleL')).toHaveText('150%');
  expect(await calls('saveOverlay')).toHaveLength(1);
  await expect.poll(async () => (await calls('saveOverlay')).length).toBe(2);
  expect((await calls('saveOverlay'))[1][0]).toMatchObject({ enabled: true, scale: 1.5 });

  await expect(page.locator('[data-ov="crosshair"]')).not.toBeChecked();
  await page.locator('[data-cs="dot"]').click();
  await expect(page.locator('[data-ov="crosshair"]')).toBeChecked();
  await expect(page.locator('[data-cs="dot"]')).toHaveClass(/\bactive\b/);
  await expect.poll(() => savedOverlay(launcher)).toMatchObject({ enabled: true, crosshair: true, crossStyle: 'dot' });
  expect(await calls('saveOverlay')).toHaveLength(3);
  expect(savedOverlay(launcher).scale).toBe(1.5);

  await page.locator('#ovCrossSize').fill('20');
  await expect(page.locator('#ovCrossSizeL')).toHaveText('20 px');
  await expect.poll(() => savedOverlay(launcher).crossSize).toBe(20);
  await shoot(page, 'overlay-on-en');
});

test('move and reset write the files the overlay follows, and a failure says why', async ({ startLauncher }) => {
  const { launcher, page, answer } = await bedrockPage(startLauncher);
  await page.locator('#ovEnabled').check();
  await page.locator('#ovEdit').click();
  await expect(page.locator('body > .toast')).toHaveText(
    'Edit mode on - drag the elements on the overlay, then click Done there',
  );
  expect(readFileSync(dataFile(launcher, 'overlay-edit.flag'), 'utf8')).toBe('1');

  await page.locator('#ovReset').click();
  await expect(page.locator('body > .toast')).toHaveText('Positions reset');
  expect(existsSync(dataFile(launcher, 'overlay-layout.json'))).toBe(false);

  await answer({ resetOverlayLayout: { error: 'Access is denied. (os error 5)' } });
  await page.locator('#ovReset').click();
  await expect(page.locator('body > .toast.error')).toBeVisible();

  await page.setViewportSize({ width: 1100, height: 680 });
  await page.evaluate(() => window.I18N.set('de'));
  await expect(page.locator('#ovEnabled').locator('xpath=..')).toContainText('Overlay an');
  await expect(page.locator('#ovEdit')).toHaveText('Elemente verschieben');
  await expect(page.locator('.ov-foot')).toContainText(
    'Fertig (auf dem Overlay). Das Overlay liest nie deine Tastatur.',
  );
  await shoot(page, 'overlay-1100-de');
});

test('a save is told only once taken, goes after the one before it, and a refused one shows what is stored', async ({
  startLauncher,
}) => {
  const { launcher, page, answer, calls, release } = await bedrockPage(startLauncher);
  await answer({ saveOverlay: 'hold', overlayEdit: 'hold' });
  await page.locator('#ovEnabled').check();
  await page.locator('#ovScale').fill('1.5');
  await expect(page.locator('#ovScaleL')).toHaveText('150%');
  // The scale waits for the switch's save; its toast waits for the answer.
  await page.evaluate(() => new Promise((done) => setTimeout(done, 600)));
  expect((await calls('saveOverlay')).map(([o]) => o.enabled)).toEqual([true]);
  await expect(page.locator('body > .toast')).toHaveCount(0);
  expect(await release('saveOverlay', null, { error: 'the disk is full' })).toBe(true);
  await expect(page.locator('body > .toast.error')).toHaveText('the disk is full');
  await expect.poll(() => calls('saveOverlay')).toHaveLength(2);
  expect((await calls('saveOverlay'))[1][0]).toMatchObject({ enabled: true, scale: 1.5 });
  expect(await release('saveOverlay', null, { error: 'the disk is still full' })).toBe(true);
  await expect(page.locator('body > .toast.error')).toHaveText('the disk is still full');
  await expect(page.locator('#ovEnabled')).not.toBeChecked();
  await expect(page.locator('#ovScaleL')).toHaveText('100%');

  await answer({ saveOverlay: undefined });
  await page.locator('#ovEnabled').check();
  await expect(page.locator('body > .toast')).toHaveText('Overlay on - it shows up as soon as Bedrock runs');
  await expect.poll(() => savedOverlay(launcher)?.enabled).toBe(true);

  // Edit mode asks once however often it is pressed while on its way.
  await page.locator('#ovEdit').click();
  await page.locator('#ovEdit').click();
  await page.locator('#ovEdit').press('Enter');
  expect(await calls('overlayEdit')).toHaveLength(1);
  await expect(page.locator('#ovEdit')).toHaveAttribute('aria-busy', 'true');
  expect(await release('overlayEdit', null, { error: 'no overlay window' })).toBe(true);
  await expect(page.locator('body > .toast.error')).toHaveText('no overlay window');
  await expect(page.locator('#ovEdit')).not.toHaveAttribute('aria-busy');
});
