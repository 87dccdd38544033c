import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';

// The Mods and Modules pages in Chromium against the real core and the Modrinth stand-in: after each step of the
// player the mods folder, the launcher's records and the settings say the same as the page.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services.stop();
});

const dataDir = (launcher) => join(launcher.appData, '.quarlix-launcher');
const instance = (launcher) => join(dataDir(launcher), 'instances', 'quarlix');
const jars = (launcher) =>
  existsSync(join(instance(launcher), 'mods')) ? readdirSync(join(instance(launcher), 'mods')).sort() : [];
const records = (launcher) => JSON.parse(readFileSync(join(instance(launcher), '.quarlix-launcher-mods.json'), 'utf8'));
const builtin = (launcher) =>
  JSON.parse(readFileSync(join(dataDir(launcher), 'config.json'), 'utf8')).profiles.find(({ id }) => id === 'quarlix');

async function start(startLauncher) {
  const file = test.info().outputPath('deployment.json');
  writeFileSync(file, JSON.stringify(services.deployment));
  const launcher = await startLauncher({
    page: true,
    environment: { ...services.env, QUARLIX_DEPLOYMENT: file },
    timeout: 60_000,
  });
  const { page } = await launcher.document();
  await page.locator('#bootScreen.hidden').waitFor({ state: 'attached' });
  return { launcher, page };
}

test('search, install a chosen version, update, switch off and remove, with folder and records after each step', async ({
  startLauncher,
}) => {
  test.setTimeout(180_000);
  const { launcher, page } = await start(startLauncher);
  await page.evaluate(() => window.go('mods'));
  await page.locator('#mdQuery').fill('zoomify');
  const hit = page.locator('.md-hit[data-slug="zoomify"]');
  await expect(hit).toBeVisible();
  await expect(page.locator('.md-hit')).toHaveCount(1);

  // Install: the version dialog preselects the newest fitting version.
  await hit.locator('[data-install]').click();
  await expect(page.locator('input[name="mdVersion"]:checked')).toHaveCount(1);
  const version = await page.locator('input[name="mdVersion"]:checked').getAttribute('value');
  await page.locator('#mdDownload').click();
  await expect(page.locator('.modal')).toHaveCount(0, { timeout: 60_000 });
  await expect(hit.locator('button', { hasText: 'Installed' })).toBeDisabled();
  expect(jars(launcher)).toContain('zoomify-1.0.0.jar');
  expect(records(launcher).zoomify).toBe('zoomify-1.0.0.jar');
  expect(builtin(launcher).pinnedMods).toEqual({ zoomify: version });
  expect(builtin(launcher).extraMods).toContain('zoomify');
  await expect(page.locator('.md-installed .list-row', { hasText: 'zoomify-1.0.0.jar' })).toBeVisible();
  expect(services.modrinth.violations).toEqual([]);

  // Update: the pin goes and the newest release comes in under its own name.
  services.modrinth.addVersion('zoomify', { number: '1.1.0', published: '2026-08-01T00:00:00.000000Z' });
  await page.locator('[data-update="zoomify"]').click();
  await expect(page.locator('.md-installed .list-row', { hasText: 'zoomify-1.1.0.jar' })).toBeVisible({
    timeout: 60_000,
  });
  expect(jars(launcher)).toContain('zoomify-1.1.0.jar');
  expect(jars(launcher)).not.toContain('zoomify-1.0.0.jar');
  expect(records(launcher).zoomify).toBe('zoomify-1.1.0.jar');
  expect(builtin(launcher).pinnedMods ?? {}).toEqual({});

  // Switch a performance mod off: the profile no longer wants it, and the next sync takes its jar away.
  await page.locator('[data-optional="sodium"]').uncheck();
  await expect(page.locator('.toast', { hasText: 'Removed on the next start' })).toBeVisible();
  expect(builtin(launcher).optional).not.toContain('sodium');

  // Remove: the first click arms the button, the second removes the jar and forgets the mod.
  const remove = page.locator('.md-installed .list-row', { hasText: 'zoomify-1.1.0.jar' }).locator('[data-remove]');
  await remove.click();
  await expect(remove).toHaveText('Remove?');
  await remove.click();
  await expect(page.locator('.toast', { hasText: 'Mod removed' })).toBeVisible();
  expect(jars(launcher).filter((name) => name.startsWith('zoomify'))).toEqual([]);
  expect(records(launcher).zoomify).toBeUndefined();
  expect(builtin(launcher).extraMods).not.toContain('zoomify');
  await expect(hit.locator('[data-install]')).toBeVisible();

  // A shader pack goes into its own folder, with its own record.
  await page.locator('[data-kind="shader"]').click();
  await page.locator('#mdQuery').fill('');
  const shader = page.locator('.md-hit[data-slug="complementary-reimagined"]');
  await shader.locator('[data-install]').click();
  await expect(shader.locator('button', { hasText: 'Installed' })).toBeVisible({ timeout: 30_000 });
  const packs = join(instance(launcher), 'shaderpacks');
  expect(readdirSync(packs).sort()).toEqual(['.mirn-projects.json', 'complementary-reimagined-5.0.zip']);
});

test('a module switch reaches every idle Mirn profile and stays after a reload', async ({ startLauncher }) => {
  const { launcher, page } = await start(startLauncher);
  await launcher.call('createPack', ['Second', '26.2', 'fabric', false]);
  // Profiles whose instance does not exist yet are passed over.
  for (const id of ['quarlix', 'second']) mkdirSync(join(dataDir(launcher), 'instances', id), { recursive: true });
  await page.evaluate(() => window.go('client'));
  const card = page.locator('.cm-card[data-module="ARMOR_HUD"]');
  await expect(card).toBeVisible();
  await expect(page.locator('#cmOn')).toHaveText('6');
  await expect(page.locator('#cmNote')).toBeHidden();

  await card.locator('[data-switch]').check();
  await card.locator('[data-star]').click();
  await expect(page.locator('#cmOn')).toHaveText('7');
  for (const id of ['quarlix', 'second']) {
    const file = join(dataDir(launcher), 'instances', id, 'config', 'quarlixclient-modules.json');
    await expect
      .poll(() => existsSync(file) && JSON.parse(readFileSync(file, 'utf8')).favorites)
      .toEqual(['ARMOR_HUD']);
    expect(JSON.parse(readFileSync(file, 'utf8')).enabled.ARMOR_HUD).toBe(true);
  }

  await page.reload();
  await page.locator('#bootScreen.hidden').waitFor({ state: 'attached' });
  await page.evaluate(() => window.go('client'));
  await page.locator('[data-cat="fav"]').click();
  await expect(page.locator('.cm-card')).toHaveCount(1);
  await expect(page.locator('.cm-card[data-module="ARMOR_HUD"] [data-switch]')).toBeChecked();
});
