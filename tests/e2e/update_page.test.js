import { copyFileSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { freshFolder } from './kit/launcher.js';
import { bootedPage, standIn } from './kit/page.js';
import { deployedEnvironment } from './kit/stand_ins.js';

// The page's side of self-update in Chromium: the title-bar chip, the refusal while a game runs, the update screen
// that restarts by itself once full, and a failure while it is open. The launcher's replies to restartUpdate are
// stood in for, so that the page stays; the games are told by events.

let services;
let folder;
test.beforeEach(async () => {
  services = await startServices();
  // The kit removes it once the launcher has ended.
  folder = freshFolder('mirn-update-page-');
});
test.afterEach(async () => {
  await services.stop();
});

/** The page of a copy of this build that may update itself, against the stand-ins. */
async function updatePage(startLauncher, project) {
  mkdirSync(join(folder, 'app'));
  const program = join(folder, 'app', 'MirnClient');
  copyFileSync(join(project.build, 'mirn-headless'), program);
  const launcher = await startLauncher({ page: true, program, environment: deployedEnvironment(services) });
  const page = await bootedPage(launcher);
  const { answer, calls, send } = await standIn(page);
  await answer({ restartUpdate: { data: null } });
  // The check after start-up comes first, so that its own states do not cross the ones a test sends.
  await expect
    .poll(async () => (await launcher.call('updateState')).state, { timeout: 20_000 })
    .toMatch(/^(latest|error|dev|ready)$/);
  const restarts = async () => (await calls('restartUpdate')).length;
  return { launcher, page, answer, send, calls: restarts };
}

// Without a network the launcher shows toasts of its own.
const toast = (page, text) => page.locator('body > .toast.error', { hasText: text });

test('the chip restarts into a ready update, but not while a game runs', async ({ startLauncher, project }) => {
  const { launcher, page, send, calls } = await updatePage(startLauncher, project);
  const chip = page.locator('#tbUpdate');
  await expect(chip).toBeHidden();
  const next = readFileSync(join(project.build, 'mirn-headless-next'));
  services.community.setLauncherRelease('release', {
    version: '0.3.124',
    bytes: next,
    notes: 'Faster start; Fixed the skin preview',
  });
  await launcher.call('checkUpdate');
  await expect(chip).toBeVisible();
  await expect(page.locator('#dnStatus')).toContainText('0.3.124 ready - restart');

  await send('gameState', { state: 'running', games: [{ profile: 'alpha', state: 'running' }] });
  await chip.click();
  await expect(toast(page, 'Stop Minecraft')).toHaveText('Stop Minecraft first, then restart to update');
  await expect(page.locator('#updScreen')).toHaveClass(/hidden/);

  await send('gameState', { state: 'idle', games: [] });
  await chip.click();
  await expect(page.locator('#updScreen')).not.toHaveClass(/hidden/);
  await expect(page.locator('#updNotes li')).toHaveText(['Faster start', 'Fixed the skin preview']);
  // Full at once in "ready"; the restart follows by itself.
  await expect.poll(calls).toBe(1);
  expect(await calls()).toBe(1);
});

test('a failure while the update screen is open says so and closes it', async ({ startLauncher, project }) => {
  const { page, send } = await updatePage(startLauncher, project);
  await send('update', { state: 'downloading', version: '0.3.124', total: 100, done: 10, startup: true });
  await expect(page.locator('#updScreen')).not.toHaveClass(/hidden/);
  const damaged = 'the download is damaged (checksum) - nothing was changed';
  await send('update', { state: 'error', error: damaged, startup: true });
  await expect(toast(page, 'Update failed')).toHaveText(`Update failed: ${damaged}`);
  await expect(page.locator('#updScreen')).toHaveClass(/hidden/);
  await expect(page.locator('#tbUpdate')).toBeHidden();
});

test('going back while an update is checked or downloaded says why it waits, in German too', async ({
  startLauncher,
  project,
}) => {
  const { page, answer } = await updatePage(startLauncher, project);
  const refused = 'wait until the update check or download has ended';
  await answer({ rollbackInfo: { data: { version: '0.3.122', at: 1, skip: null } }, rollback: { error: refused } });
  await page.evaluate(() => window.go('settings'));
  await page.locator('[data-entry="Updates"]').click();
  const back = page.locator('#rbGo');
  // The first press only asks again.
  await back.click();
  await back.click();
  await expect(toast(page, refused)).toBeVisible();
  await expect(back).toBeEnabled();
  await page.evaluate(() => window.I18N.set('de'));
  await expect(page.locator('body > .toast.error')).toHaveText(
    'Warte, bis die Update-Suche oder der Download fertig ist',
  );
});
