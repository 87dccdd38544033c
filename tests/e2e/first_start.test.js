import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { bootedPage, standIn } from './kit/page.js';

// The first start in Chromium against the real core: the welcome leads through a setup to a playable profile.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services.stop();
});

async function shownPage(launcher) {
  const page = await bootedPage(launcher);
  return page;
}

test('the welcome ends in a profile with its memory, mods and options, and does not come back', async ({
  startLauncher,
}) => {
  const first = await startLauncher({ page: true, firstStart: true, environment: services.env });
  const page = await shownPage(first);
  const dialog = page.locator('.modal .su');
  await expect(dialog.locator('h2')).toHaveText('Welcome to Mirn Client');
  await dialog.locator('[data-next]').click();
  await dialog.locator('[data-interest="pvp"]').click();
  await dialog.locator('[data-next]').click();
  await dialog.locator('[data-biome="forest"]').click();
  await dialog.locator('[data-time="night"]').click();
  await dialog.locator('[data-next]').click();
  await dialog.locator('[data-switch="closeOnLaunch"]').check();
  await expect(dialog.locator('[data-switch="minimizePlay"]')).not.toBeChecked();
  await dialog.locator('[data-next]').click();
  await dialog.locator('[data-tier="low"]').click();
  await dialog.locator('[data-next]').click();
  await expect(dialog.locator('[data-setup="pvp"]')).toHaveClass(/active/);
  await dialog.locator('[data-next]').click();

  await expect(dialog.locator('[data-mod="sodium"]')).toBeDisabled();
  await dialog.locator('[data-mod="entityculling"]').uncheck();
  await dialog.locator('[data-next]').click();
  await expect(dialog.getByText('Profile created.', { exact: false })).toBeVisible({ timeout: 60_000 });

  const state = await first.call('state');
  const made = state.config.profiles.find((p) => p.name === 'PvP');
  expect(made).toMatchObject({ mcVersion: '1.21.11', loader: 'fabric', memoryMb: 2048 });
  expect(made.optional ?? []).not.toContain('entityculling');
  expect(state.config.closeOnLaunch).toBe(true);
  const options = readFileSync(join(first.appData, '.quarlix-launcher', 'instances', made.id, 'options.txt'), 'utf8');
  expect(options).toMatch(/^renderDistance:6$/m);
  expect(options).toMatch(/^particles:1$/m);
  const stored = await page.evaluate(() =>
    ['mirn.onboarded', 'mirn.sceneBiome', 'mirn.sceneTime', 'mirn.tier'].map((k) => localStorage.getItem(k)),
  );
  expect(stored).toEqual(['1', 'forest', 'night', 'low']);
  // A fresh browser storage learns the flag from the UI state file, which the page writes shortly after a change.
  const uiState = join(first.appData, '.quarlix-launcher', 'ui-state.json');
  await expect.poll(() => existsSync(uiState) && JSON.parse(readFileSync(uiState, 'utf8'))['mirn.onboarded']).toBe('1');
  await first.endSession();
  await first.waitForExit();

  const again = await startLauncher({
    page: true,
    firstStart: true,
    appData: first.appData,
    environment: services.env,
  });
  const next = await shownPage(again);
  await next.waitForTimeout(1800);
  await expect(next.locator('.modal .su')).toHaveCount(0);
});

/** The setups dialog on a stand-in 16 GB computer with 6 threads, opened at the tier step of `setup`. */
async function setupsOn16Gb(startLauncher, setup) {
  const launcher = await startLauncher({ page: true, environment: services.env });
  const page = await shownPage(launcher);
  const { answer } = await standIn(page);
  await answer({ sysInfo: { data: { ramMb: 16_384, autoMb: 4096, threads: 6, autostart: false } } });
  await page.evaluate((id) => window.Setups.open('tier', id), setup);
  return { launcher, dialog: page.locator('.modal .su') };
}

// The stand-in Modrinth has none of the Builder's own mods. Those that failed must not stay in the profile, or
// every later sync of it, and so every start, fails on them.
test("a setup's mods that Modrinth lacks are marked and leave the profile, whose next install goes through", async ({
  startLauncher,
}) => {
  test.setTimeout(180_000);
  const { launcher, dialog } = await setupsOn16Gb(startLauncher, 'builder');
  await dialog.locator('[data-tier="high"]').click();
  await dialog.locator('[data-next]').click();
  await dialog.locator('[data-next]').click();
  await expect(dialog.getByText('Profile created.', { exact: false })).toBeVisible({ timeout: 120_000 });

  const tasks = await dialog.locator('.su-tasks li').evaluateAll((rows) => rows.map((row) => row.textContent.trim()));
  expect(tasks).toEqual([
    'Profile ✓',
    'Sodium ✓',
    'Litematica Not available',
    'MaLiLib Not available',
    'WorldEdit Not available',
    'Distant Horizons Not available',
    'Iris Not available',
    'Mod Menu ✓',
    'Game settings ✓',
  ]);
  const made = (await launcher.call('state')).config.profiles.find((p) => p.name === 'Builder');
  expect(made.memoryMb).toBe(6144);
  expect(made.extraMods ?? []).toEqual([]);
  expect(made.optional).toEqual(expect.arrayContaining(['sodium', 'modmenu']));
  await launcher.call('installProject', [made.id, 'zoomify', 'mod']);
  const mods = readdirSync(join(launcher.appData, '.quarlix-launcher', 'instances', made.id, 'mods'));
  expect(mods).toEqual(expect.arrayContaining(['zoomify-1.0.0.jar', 'modmenu-1.0.0.jar']));
});

// The page alone reads at most 8 GB and may see fewer threads; the launcher's own figures are the ones in Settings.
// The memory is the tier's, as its card has it, also above the automatic memory of the computer.
test("the setups show the threads and memory that the launcher reads, and give the game its tier's memory", async ({
  startLauncher,
}) => {
  const { dialog } = await setupsOn16Gb(startLauncher, 'pvp');
  await expect(dialog.locator('h2 + p')).toContainText('6 threads · 16.0 GB');
  for (const [tier, memory] of [
    ['high', 6144],
    ['ultra', 8192],
  ]) {
    await dialog.locator(`[data-tier="${tier}"]`).click();
    await dialog.locator('[data-next]').click();
    await expect(dialog).toContainText(`· ${memory} MB`);
    await dialog.locator('[data-back]').click();
  }
});

test('on a German page the review gives its game settings and the setups their mod counts in German', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true, environment: services.env });
  const page = await shownPage(launcher);
  await page.evaluate(() => window.I18N.set('de'));
  await page.evaluate(() => window.Setups.open('tier'));
  const dialog = page.locator('.modal .su');
  await dialog.locator('[data-tier="low"]').click();
  await dialog.locator('[data-next]').click();
  await expect(dialog.locator('[data-setup="pvp"] .muted')).toHaveText('6 Mods');
  await dialog.locator('[data-setup="pvp"]').click();
  await dialog.locator('[data-next]').click();
  await expect(dialog.locator('p.muted')).toHaveText('Sichtweite 6 · Schnell · Partikel Verringert · 60 FPS');
  await expect(dialog.locator('.su-mods .muted').first()).toHaveText('Viel schnelleres Rendern');
});
