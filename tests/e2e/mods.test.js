import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { freshFolder } from './kit/launcher.js';
import { bootedPage, standIn } from './kit/page.js';
import { deployedEnvironment } from './kit/stand_ins.js';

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
const logOf = (launcher) => readFileSync(join(dataDir(launcher), 'logs', 'launcher.log'), 'utf8');
const builtin = (launcher) =>
  JSON.parse(readFileSync(join(dataDir(launcher), 'config.json'), 'utf8')).profiles.find(({ id }) => id === 'quarlix');

async function start(startLauncher) {
  const launcher = await startLauncher({
    page: true,
    environment: deployedEnvironment(services),
    timeout: 60_000,
  });
  const page = await bootedPage(launcher);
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

test('an install answered after another profile was chosen is marked in its own profile only, and takes one press', async ({
  startLauncher,
}) => {
  const { launcher, page } = await start(startLauncher);
  const made = await launcher.call('createPack', ['Second', '1.21.11', 'vanilla', false]);
  const second = made.config.selectedProfile;
  await launcher.call('selectProfile', ['quarlix']);
  await page.evaluate(() => window.refreshState());
  await page.evaluate(() => window.go('mods'));
  await page.locator('[data-kind="resourcepack"]').click();
  const hit = page.locator('.md-hit[data-slug="fresh-animations"]');
  await expect(hit.locator('[data-install]')).toBeVisible();

  const { answer, release, calls } = await standIn(page);
  await answer({ installProject: 'hold' });
  await hit.locator('[data-install]').click();
  await expect(hit.locator('[data-install]')).toHaveAttribute('aria-busy', 'true');
  await hit.locator('[data-install]').click();
  expect(await calls('installProject')).toEqual([['quarlix', 'fresh-animations', 'resourcepack']]);

  await page.locator('#mdProfile').selectOption(second);
  await expect(hit.locator('[data-install]')).not.toHaveAttribute('aria-busy');
  await answer({ installProject: undefined });
  const [sent] = await calls('installProject');
  expect(await release('installProject', await launcher.call('installProject', sent))).toBe(true);
  await expect(page.locator('.toast', { hasText: 'Installed into Mirn Client' })).toBeVisible();
  await expect(hit.locator('[data-install]')).toBeVisible();
  await expect(hit.locator('button', { hasText: 'Installed' })).toHaveCount(0);
  await page.locator('#mdProfile').selectOption('quarlix');
  await expect(hit.locator('button', { hasText: 'Installed' })).toBeDisabled();
});

test('a performance mod switched while the page is drawn again stays as set until the reply, and a refusal sets it back', async ({
  startLauncher,
}) => {
  const { page } = await start(startLauncher);
  await page.evaluate(() => window.go('mods'));
  const sodium = page.locator('[data-optional="sodium"]');
  await expect(sodium).toBeChecked();
  const { answer, release } = await standIn(page);
  await answer({ setOptionalMod: 'hold' });
  await sodium.uncheck();
  await page.evaluate(() => window.refreshState());
  await expect(sodium).not.toBeChecked();
  await answer({ setOptionalMod: undefined });
  expect(await release('setOptionalMod', null, { error: 'the profile is busy' })).toBe(true);
  await expect(page.locator('.toast', { hasText: 'the profile is busy' })).toBeVisible();
  await expect(sodium).toBeChecked();
});

test("on the smallest window the profile's column stays beside the results, and Reset shows for a changed filter only", async ({
  startLauncher,
}) => {
  const { page } = await start(startLauncher);
  await page.setViewportSize({ width: 1100, height: 680 });
  await page.evaluate(() => window.go('mods'));
  await expect(page.locator('.md-hit').first()).toBeVisible();
  const main = await page.locator('.md-main').boundingBox();
  const side = await page.locator('.md-side').boundingBox();
  expect(side.x).toBeGreaterThanOrEqual(main.x + main.width);
  expect(Math.abs(side.y - main.y)).toBeLessThan(40);

  const reset = page.locator('[data-reset="categories"]');
  await expect(page.locator('[data-reset="versions"]')).toBeHidden();
  await expect(reset).toBeHidden();
  const category = page.locator('[data-filter="categories"]').first();
  await category.check();
  await expect(reset).toBeVisible();
  // Beside its heading, not under it.
  const heading = await reset.locator('xpath=..').boundingBox();
  const button = await reset.boundingBox();
  expect(button.y + button.height).toBeLessThanOrEqual(heading.y + heading.height + 1);
  expect(button.x + button.width).toBeLessThanOrEqual(heading.x + heading.width + 1);
  await reset.click();
  await expect(page.locator('[data-filter="categories"]:checked')).toHaveCount(0);
  await expect(reset).toBeHidden();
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
  await page.evaluate(() => window.I18N.set('de'));
  await expect(page.locator('.cm-card[data-module="ARMOR_HUD"] .cm-text p')).toHaveText(
    'Deine Rüstung und ihre Haltbarkeit neben der Hotbar',
  );
});

test('a module switched while the Modules page reads its state again stays on, and a refused star goes back', async ({
  startLauncher,
}) => {
  const { launcher, page } = await start(startLauncher);
  mkdirSync(instance(launcher), { recursive: true });
  await page.evaluate(() => window.go('client'));
  const card = page.locator('.cm-card[data-module="ARMOR_HUD"]');
  await expect(card.locator('[data-switch]')).not.toBeChecked();
  const { answer, release } = await standIn(page);

  // The page is shown again and asks for the state; the core reads it before the switch that follows.
  await answer({ clientModules: 'hold' });
  await page.evaluate(() => window.go('home'));
  await page.evaluate(() => window.go('client'));
  await answer({ clientModules: undefined });
  const before = await launcher.call('clientModules');
  await card.locator('[data-switch]').check();
  await expect(page.locator('#cmOn')).toHaveText('7');
  expect(await release('clientModules', before)).toBe(true);
  await expect(page.locator('#cmOn')).toHaveText('7');
  await expect(card.locator('[data-switch]')).toBeChecked();
  expect((await launcher.call('clientModules')).enabled.ARMOR_HUD).toBe(true);

  await answer({ setClientModuleFavorite: 'hold' });
  await card.locator('[data-star]').click();
  await expect(card.locator('[data-star]')).toHaveAttribute('aria-pressed', 'true');
  expect(await release('setClientModuleFavorite', null, { error: 'the modules are busy' })).toBe(true);
  await expect(page.locator('.toast', { hasText: 'the modules are busy' })).toBeVisible();
  await expect(card.locator('[data-star]')).toHaveAttribute('aria-pressed', 'false');
});

test('in German the modules tell what they do in German, keep their own names, and are found by German words', async ({
  startLauncher,
}) => {
  const { page } = await start(startLauncher);
  await page.evaluate(() => window.I18N.set('de'));
  await page.evaluate(() => window.go('client'));
  await expect(page.locator('#title-client')).toHaveText('Module');
  const card = (id) => page.locator(`.cm-card[data-module="${id}"]`);
  await expect(card('CROSSHAIR').locator('p')).toHaveText('Form, Größe und Farbe deines eigenen Fadenkreuzes');
  await expect(card('CLOCK_HUD').locator('h3')).toHaveText('Clock');
  for (const [words, id] of [
    ['fadenkreuzes', 'CROSSHAIR'],
    ['crosshair shape', 'CROSSHAIR'],
  ]) {
    await page.fill('#cmQuery', words);
    await expect(page.locator('.cm-card'), words).toHaveCount(1);
    await expect(card(id), words).toBeVisible();
  }
});

test('the crash report turns a suspected mod off, and the settings show the version history and the scene', async ({
  startLauncher,
}) => {
  test.setTimeout(120_000);
  const { launcher, page } = await start(startLauncher);
  const mods = join(instance(launcher), 'mods');
  mkdirSync(mods, { recursive: true });
  writeFileSync(join(mods, 'broken.jar'), 'x');
  // The profile's own sync, in the warm-up pass that follows the start, brings its jars in beside the player's one.
  await launcher.advanceClock(4000);
  await expect.poll(() => logOf(launcher), { timeout: 30_000 }).toContain('[Warm-up] Mirn Client is ready to start');
  const synced = jars(launcher);
  expect(synced).toContain('broken.jar');
  const details = ['line one', 'WARN something odd', 'java.lang.RuntimeException: mixin failed', 'last'].join('\n');
  await page.evaluate(
    (details) =>
      window.showDiagnostic(
        {
          en: 'A mod failed',
          de: 'Eine Mod ist gescheitert',
          details,
          modSuggestions: [{ name: 'Broken', file: 'broken.jar', reason: 'named in the crash' }],
        },
        'quarlix',
      ),
    details,
  );
  await expect(page.locator('.modal-title')).toHaveText('Minecraft closed unexpectedly');
  await expect(page.locator('.cr-details .error')).toHaveText('java.lang.RuntimeException: mixin failed');
  await expect(page.locator('.cr-details .warn')).toHaveText('WARN something odd');
  await page.locator('[data-turnoff="broken.jar"]').click();
  await expect(page.locator('.cr-mod.done')).toHaveCount(1);
  const turnedOff = synced.map((jar) => (jar === 'broken.jar' ? 'broken.jar.disabled' : jar));
  expect(jars(launcher)).toEqual([...turnedOff].sort());
  await page.locator('.modal [data-close]').click();

  // Its main button turns the first suspect off and starts again, once per press.
  writeFileSync(join(mods, 'second.jar'), 'x');
  const { answer, release, calls } = await standIn(page);
  // The start that follows is held, never answered: this test plays no game.
  await answer({ setModEnabled: 'hold', launch: 'hold' });
  await page.evaluate(() =>
    window.showDiagnostic(
      { en: 'A mod failed', de: 'Eine Mod ist gescheitert', details: 'x', modSuggestions: [{ file: 'second.jar' }] },
      'quarlix',
    ),
  );
  const main = page.locator('.modal #crMain');
  await main.click();
  await expect(main).toHaveAttribute('aria-busy', 'true');
  await main.click();
  expect(await calls('setModEnabled')).toEqual([['quarlix', 'second.jar', '', false]]);
  await answer({ setModEnabled: undefined });
  const [sent] = await calls('setModEnabled');
  expect(await release('setModEnabled', await launcher.call('setModEnabled', sent))).toBe(true);
  await expect(page.locator('.modal-title', { hasText: 'Minecraft closed unexpectedly' })).toHaveCount(0);
  expect(jars(launcher)).toEqual([...turnedOff, 'second.jar.disabled'].sort());
  // The sign-in box that a start without an account opens is not looked at here.
  await page.evaluate(() => document.querySelector('#modalRoot').replaceChildren());

  await page.evaluate(() => window.go('settings'));
  await page.locator('[data-entry="Updates"]').click();
  await expect(page.locator('.vh-list .list-row').first()).toContainText('0.3.');
  await page.locator('[data-entry="Appearance"]').click();
  await page.locator('[data-scene="mirn.sceneTime"][data-value="night"]').click();
  await expect(page.locator('[data-scene="mirn.sceneTime"][data-value="night"]')).toHaveClass(/active/);
  expect(await page.evaluate(() => localStorage.getItem('mirn.sceneTime'))).toBe('night');
});

test('a profile exported from its card and dropped on the profile page again comes back as a new profile', async ({
  startLauncher,
}) => {
  const home = freshFolder();
  mkdirSync(join(home, 'Downloads'));
  try {
    const launcher = await startLauncher({
      page: true,
      environment: { ...deployedEnvironment(services), USERPROFILE: home },
    });
    const page = await bootedPage(launcher);
    await launcher.call('createProfile', ['Trip', false]);
    const modsFolder = join(dataDir(launcher), 'instances', 'trip', 'mods');
    mkdirSync(modsFolder, { recursive: true });
    writeFileSync(join(modsFolder, 'own.jar'), 'own jar');
    await page.evaluate(() => window.refreshState().then(() => window.go('profiles')));

    await page.locator('.pf-card[data-id="trip"] [data-export]').click();
    await expect(page.locator('.modal-title')).toHaveText('Pack exported');
    await expect(page.locator('.modal')).toContainText('1 files');
    const pack = join(home, 'Downloads', 'Trip.zpack');
    expect(existsSync(pack)).toBe(true);
    await page.locator('.modal [data-close]').click();

    // Dropped on the page, away from any card: a profile of its own.
    const bytes = readFileSync(pack).toString('base64');
    await page.evaluate(
      ({ name, data }) => {
        const file = new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], name);
        const transfer = new DataTransfer();
        transfer.items.add(file);
        const grid = document.querySelector('#pfGrid');
        grid.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        grid.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      },
      { name: 'Trip.zpack', data: bytes },
    );
    await expect(page.locator('.toast', { hasText: 'Imported' })).toBeVisible({ timeout: 30_000 });
    const ids = (await launcher.call('state')).config.profiles.map(({ id }) => id);
    expect(ids).toHaveLength(3);
    const imported = ids.at(-1);
    await expect(page.locator(`.pf-card[data-id="${imported}"]`)).toBeVisible();
    expect(readFileSync(join(dataDir(launcher), 'instances', imported, 'mods', 'own.jar'), 'utf8')).toBe('own jar');

    // A file of another kind is refused before any request.
    await page.evaluate(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File(['x'], 'notes.txt'));
      document.querySelector('#pfGrid').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
    });
    await expect(
      page.locator('.toast', { hasText: 'Drop a .zpack, .mrpack, .lcpack, .zip or .jar file' }),
    ).toBeVisible();
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});
