import { existsSync, mkdirSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { jar, png } from '../services/kit/content.js';
import { expect, test } from './kit/fixtures.js';
import { bootedPage, standIn } from './kit/page.js';

// The content tab of the profile editor: the mods of the profile on disk, switched and removed from the page. An
// imported profile lists only its jars, without the launcher's suggestions.

const PROFILE = {
  id: 'welt',
  name: 'Welt',
  mcVersion: '1.21.11',
  loader: 'fabric',
  vanilla: true,
  imported: true,
  created: 1,
};

async function editorWithMods(startLauncher) {
  const appData = test.info().outputPath(`App Daten ${Math.random().toString(36).slice(2)} ü`);
  const data = join(appData, '.quarlix-launcher');
  const mods = join(data, 'instances', 'welt', 'mods');
  mkdirSync(mods, { recursive: true });
  writeFileSync(join(data, 'config.json'), JSON.stringify({ profiles: [PROFILE], selectedProfile: 'welt' }));
  const green = await png(16, 16, () => [60, 160, 80]);
  writeFileSync(
    join(mods, 'sodium.jar'),
    jar({
      'fabric.mod.json': { id: 'sodium', name: 'Sodium', version: '0.6.0', description: 'Faster', icon: 'icon.png' },
      'icon.png': green,
    }),
  );
  writeFileSync(
    join(mods, 'addon.jar.disabled'),
    jar({ 'fabric.mod.json': { id: 'addon', name: 'Quarlix Client Addon', description: 'For the Quarlix Client' } }),
  );
  writeFileSync(join(mods, 'plain.jar'), jar({}));
  const launcher = await startLauncher({ page: true, appData });
  const page = await bootedPage(launcher);
  await page.evaluate(() => window.openPack('welt'));
  return { launcher, page, mods };
}

const names = (page) => page.locator('.pc-name');
const rowOf = (page, name) => page.locator('.pc-row', { hasText: name });

test('the content tab lists, filters, switches and removes the mods of the profile', async ({ startLauncher }) => {
  const { page, mods } = await editorWithMods(startLauncher);
  await expect(names(page)).toHaveCount(3);
  await expect(page.locator('.pk-facts')).toContainText('3 mods · 2 on');
  await expect(rowOf(page, 'Mirn Client Addon').locator('.pc-desc')).toHaveText('For the Mirn Client');
  await expect(rowOf(page, 'Sodium').locator('img.pc-icon')).toHaveAttribute('src', '/modicon/welt/sodium.jar');
  await expect(rowOf(page, 'plain').locator('.pc-letters')).toHaveText('pl');
  await expect(rowOf(page, 'Sodium').locator('.pc-meta')).toHaveText('Mod · Custom · 0.6.0');
  await page.screenshot({ path: test.info().outputPath('content-1280-en.png') });

  for (const [filter, query, shown] of [
    ['off', '', ['Mirn Client Addon']],
    ['on', '', ['plain', 'Sodium']],
    ['all', 'SOD', ['Sodium']],
    ['all', 'plain.jar', ['plain']],
    ['on', 'addon', []],
  ]) {
    await page.locator(`[data-mod-filter="${filter}"]`).click();
    await page.locator('#pkQuery').fill(query);
    if (shown.length) await expect(names(page), `${filter} ${query}`).toHaveText(shown);
    else await expect(page.locator('.pc-body .empty-title')).toHaveText('No mod found');
  }
  await page.locator('#pkQuery').fill('');
  await page.locator('[data-mod-filter="all"]').click();

  await rowOf(page, 'Sodium').locator('input.switch').uncheck();
  await expect(page.locator('.pk-facts')).toContainText('3 mods · 1 on');
  expect(existsSync(join(mods, 'sodium.jar.disabled'))).toBe(true);

  // A jar that went away behind the page's back: the switch flips back and says why.
  renameSync(join(mods, 'addon.jar.disabled'), join(mods, 'gone.bin'));
  await rowOf(page, 'Mirn Client Addon').locator('input.switch').click();
  await expect(page.locator('body > .toast').last()).toBeVisible();
  await expect(rowOf(page, 'Mirn Client Addon').locator('input.switch')).not.toBeChecked();

  const remove = rowOf(page, 'plain').locator('[data-mod-remove]');
  await remove.click();
  expect(existsSync(join(mods, 'plain.jar'))).toBe(true);
  await remove.click();
  await expect(page.locator('body > .toast', { hasText: 'plain removed' })).toBeVisible();
  await expect(rowOf(page, 'plain')).toHaveCount(0);
  expect(existsSync(join(mods, 'plain.jar'))).toBe(false);

  await page.evaluate(() => window.I18N.set('de'));
  await expect(page.locator('.pc-add summary')).toHaveText('Inhalte hinzufügen');
  await expect(page.locator('[data-mod-filter="off"] span').first()).toHaveText('Deaktiviert');
  await page.screenshot({ path: test.info().outputPath('content-1280-de.png') });
});

test('a locked mod cannot be switched or removed, and a pending one says when it comes', async ({ startLauncher }) => {
  const { page } = await editorWithMods(startLauncher);
  // The real list must be in first, or it could arrive after the planned one and replace it.
  await expect(names(page)).toHaveCount(3);
  await page.evaluate(() => {
    const real = window.rpc;
    window.rpc = (method, args) => {
      if (method !== 'packMods') return real(method, args);
      const row = (extra) => ({ file: '', slug: '', id: '', name: '', version: '', description: '', ...extra });
      const data = [
        row({
          file: 'fabric-api.jar',
          slug: 'fabric-api',
          name: 'Fabric API',
          enabled: true,
          locked: true,
          managed: true,
        }),
        row({ slug: 'sodium', name: 'Sodium', enabled: true, pending: true, managed: true }),
      ];
      setTimeout(() => window.__launcherEvent({ type: 'rpc', data: { id: -3, ok: true, data } }));
      return -3;
    };
  });
  await page.evaluate(() => window.openPack('welt', 'content'));
  const locked = rowOf(page, 'Fabric API');
  await expect(locked.locator('.chip')).toHaveText('Needed');
  await expect(locked.locator('input.switch')).toBeDisabled();
  await expect(locked.locator('[data-mod-remove]')).toHaveCount(0);
  await expect(locked.locator('.pc-meta')).toHaveText('Mod · Launcher');
  const pending = rowOf(page, 'Sodium');
  await expect(pending.locator('.chip')).toHaveText('Installs on next start');
  await expect(pending.locator('[data-mod-remove]')).toHaveCount(0);
});

// Each case presses a control of a row twice while the core's reply is held: one request goes, the profile's
// controls of its kind show busy until the reply, which the core gives, and the file changed once.
const pressedTwice = [
  {
    control: "a mod's switch",
    method: 'setModEnabled',
    press: (page) => rowOf(page, 'Sodium').locator('input.switch').dblclick(),
    busy: (page) => rowOf(page, 'plain').locator('input.switch'),
    done: async (page, mods) => {
      await expect(rowOf(page, 'Sodium').locator('input.switch')).not.toBeChecked();
      expect(existsSync(join(mods, 'sodium.jar.disabled'))).toBe(true);
    },
  },
  {
    control: "a mod's armed Remove",
    method: 'removeMod',
    press: async (page) => {
      await rowOf(page, 'plain').locator('[data-mod-remove]').click();
      await rowOf(page, 'plain').locator('[data-mod-remove]').dblclick();
    },
    busy: (page) => rowOf(page, 'plain').locator('[data-mod-remove]'),
    done: async (page, mods) => {
      await expect(rowOf(page, 'plain')).toHaveCount(0);
      expect(existsSync(join(mods, 'plain.jar'))).toBe(false);
    },
  },
];

test('a row pressed twice while its reply is held sends one request and changes its file once', async ({
  startLauncher,
}) => {
  const { launcher, page, mods } = await editorWithMods(startLauncher);
  await expect(names(page)).toHaveCount(3);
  const core = await standIn(page);
  for (const { control, method, press, busy, done } of pressedTwice) {
    await test.step(control, async () => {
      await core.answer({ [method]: 'hold' });
      await press(page);
      const sent = await core.calls(method);
      expect(sent).toHaveLength(1);
      await expect(busy(page)).toHaveAttribute('aria-busy', 'true');
      await core.answer({ [method]: undefined });
      // The core's own answer to the same request, sent by the test through the page's channel.
      expect(await core.release(method, await launcher.call(method, sent[0]))).toBe(true);
      await done(page, mods);
      await expect(page.locator('[aria-busy="true"]')).toHaveCount(0);
      expect(await core.calls(method)).toHaveLength(2);
    });
  }
});
