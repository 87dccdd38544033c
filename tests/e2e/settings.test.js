import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from './kit/fixtures.js';
import { freshFolder } from './kit/launcher.js';
import { bootedPage, standIn } from './kit/page.js';

// The settings as the page changes them: every change answers with the state, lands in config.json and is there
// again after a restart; a backup carries the settings to another installation without its secrets.

const dataDir = (launcher) => join(launcher.appData, '.quarlix-launcher');
const onDisk = (launcher) => JSON.parse(readFileSync(join(dataDir(launcher), 'config.json'), 'utf8'));

test('changes answer with the state and outlive a restart', async ({ startLauncher }) => {
  const appData = freshFolder();
  try {
    const first = await startLauncher({ appData });
    await first.waitForWindow('main', 'show');
    const state = await first.call('saveSettings', [{ memoryMb: 6144, launchMode: 'Official', edition: 'bedrock' }]);
    expect(Object.keys(state).slice(0, 3)).toEqual(['config', 'optionalMods', 'requiredMods']);
    expect(state.config).toMatchObject({ memoryMb: 6144, launchMode: 'direct', edition: 'bedrock' });

    const packed = await first.call('createPack', ['  Forge Pack ', '1.20.1', 'Forge', false]);
    expect(packed.config.selectedProfile).toBe('forge_pack');
    expect(packed.config.profiles.at(-1)).toMatchObject({ name: 'Forge Pack', loader: 'forge', vanilla: true });
    const refused = await first.request('setProfileVanilla', ['forge_pack', false]);
    expect(refused).toMatchObject({ ok: false, error: expect.stringContaining('require Fabric') });
    expect(await first.call('uiStateSave', [{ 'mirn.page': 'home', other: 'x' }])).toBe(true);
    expect(onDisk(first).profiles.map((profile) => profile.id)).toEqual(['quarlix', 'forge_pack']);
    await first.endSession();
    await first.waitForExit();

    const second = await startLauncher({ appData });
    await second.waitForWindow('main', 'show');
    const again = await second.call('state');
    expect(again.config).toMatchObject({ memoryMb: 6144, edition: 'bedrock', selectedProfile: 'forge_pack' });
    expect(readFileSync(join(dataDir(second), 'ui-state.json'), 'utf8')).toBe('{"mirn.page":"home"}');
  } finally {
    rmSync(appData, { recursive: true, force: true });
  }
});

test('the first page after a start on unreadable settings says where the old file is kept, in either language', async ({
  startLauncher,
}) => {
  for (const [lang, title, words] of [
    ['en', 'Settings could not be read', 'your profiles are not shown'],
    ['de', 'Einstellungen konnten nicht gelesen werden', 'deshalb fehlen deine Profile'],
  ]) {
    const appData = test.info().outputPath(`App Daten ${lang} ü`);
    mkdirSync(join(appData, '.quarlix-launcher'), { recursive: true });
    writeFileSync(join(appData, '.quarlix-launcher', 'config.json'), '{"profiles": [');
    writeFileSync(join(appData, '.quarlix-launcher', 'ui-state.json'), JSON.stringify({ 'quarlix.lang': lang }));
    const launcher = await startLauncher({ page: true, appData });
    const page = await bootedPage(launcher);
    const dialog = page.locator('.modal');
    await expect(dialog.locator('.modal-title')).toHaveText(title);
    await expect(dialog).toContainText(words);
    await expect(dialog).toContainText(/ config-unreadable-[\d-]+\.json\b/);
    await expect(dialog.locator('[data-no-i18n]')).toHaveText(/\.quarlix-launcher$/);
    await expect(dialog.locator('[data-open-copy]')).toBeVisible();
    // Told once: a page loaded again hears nothing.
    expect(await launcher.call('unreadableSettings')).toBeNull();
    await launcher.endSession();
    await launcher.waitForExit();
  }
});

test('a backup moves to another installation without the secrets, and a hostile one changes nothing', async ({
  startLauncher,
}) => {
  const old = await startLauncher({ environment: { USERPROFILE: undefined } });
  await old.waitForWindow('main', 'show');
  await old.call('saveSettings', [{ javaPath: '/old/java' }]);
  await old.call('setExtra', ['resW', 1920]);
  await old.call('createProfile', ['Survival', false]);
  const { file } = await old.call('settingsExport');
  expect(file.startsWith(dataDir(old))).toBe(true);
  const backup = JSON.parse(readFileSync(file, 'utf8'));
  expect(backup).toMatchObject({ kind: 'mirn-settings-backup', config: { resW: 1920 } });

  // What the page cannot send: a secret in the file, as another program might have left it.
  const withSecret = join(dataDir(old), 'with secret.json');
  backup.config.accessToken = 'leaked';
  writeFileSync(withSecret, JSON.stringify(backup));
  const hostile = join(dataDir(old), 'hostile.json');
  writeFileSync(hostile, JSON.stringify({ ...backup, config: { ...backup.config, profiles: [{ mcVersion: '..' }] } }));

  let picked = hostile;
  const fresh = await startLauncher({ fileDialog: () => picked });
  await fresh.waitForWindow('main', 'show');
  await fresh.call('saveSettings', [{ javaPath: '/new/java' }]);
  const before = readFileSync(join(dataDir(fresh), 'config.json'), 'utf8');
  expect(await fresh.request('settingsImport')).toMatchObject({ ok: false });
  expect(readFileSync(join(dataDir(fresh), 'config.json'), 'utf8')).toBe(before);

  picked = withSecret;
  expect(await fresh.call('settingsImport')).toEqual({ profiles: 2 });
  const imported = onDisk(fresh);
  expect(imported).toMatchObject({ javaPath: '/new/java', resW: 1920 });
  expect(imported.accessToken).toBeUndefined();
  expect(imported.profiles.map((profile) => profile.id)).toEqual(['quarlix', 'survival']);

  picked = null;
  expect(await fresh.call('settingsImport')).toBeNull();
});

test('changes sent in a burst take effect and answer in the order sent', async ({ startLauncher }) => {
  const launcher = await startLauncher();
  await launcher.waitForWindow('main', 'show');
  const document = await launcher.document();
  for (let burst = 0; burst < 20; burst += 1) {
    const sizes = Array.from({ length: 8 }, (_, index) => 1000 + burst * 10 + index);
    const ids = [];
    for (const size of sizes) ids.push(await document.sendRequest('setExtra', ['resH', size]));
    await Promise.all(ids.map((id) => document.waitForEvent('rpc', (data) => data.id === id)));
    const answers = document.answersTo(ids);
    expect(answers.map((event) => event.data.id)).toEqual(ids);
    // A page that keeps the state of each reply ends on the last change, as the file does.
    expect(answers.at(-1).data.data.config.resH).toBe(sizes.at(-1));
    expect(onDisk(launcher).resH).toBe(sizes.at(-1));
  }
});

test('the saved UI state comes back as the script that runs before the page', async ({ startLauncher }) => {
  const launcher = await startLauncher();
  const opened = await launcher.waitForWindow('main', 'open');
  const script = () => fetch(new URL('/ui-state.js', opened.open)).then((answer) => answer.text());
  expect(await script()).toContain('var d={};');

  await launcher.call('uiStateSave', [{ 'mirn.scene': '</script>', 'quarlix-setup': 'done', 'mirn.n': 3 }]);
  const answer = await fetch(new URL('/ui-state.js', opened.open));
  expect(answer.headers.get('content-type')).toBe('text/javascript; charset=utf-8');
  expect(answer.headers.get('cache-control')).toBe('no-store');
  const storage = new Map();
  const window = {};
  const localStorage = { getItem: (key) => storage.get(key) ?? null, setItem: (key, value) => storage.set(key, value) };
  new Function('window', 'localStorage', await answer.text())(window, localStorage);
  expect([...storage]).toEqual([
    ['mirn.scene', '</script>'],
    ['quarlix-setup', 'done'],
  ]);
  expect(window.__uiStateLoaded).toBe(true);
});

test('another process never reads a torn settings file, and a kill in the middle of saves loses nothing', async ({
  startLauncher,
}) => {
  const appData = freshFolder();
  const file = join(appData, '.quarlix-launcher', 'config.json');
  try {
    for (let round = 0; round < 3; round++) {
      const launcher = await startLauncher({ appData });
      await launcher.waitForWindow('main', 'show');
      let reading = true;
      let reads = 0;
      const reader = (async () => {
        while (reading) {
          const text = readFileSync(file, 'utf8');
          expect(() => JSON.parse(text), `read ${reads}`).not.toThrow();
          reads++;
          await new Promise((resolve) => setImmediate(resolve));
        }
      })();
      const saves = Array.from({ length: 40 }, (_, index) =>
        launcher.request('renameProfile', ['quarlix', `Round ${round} save ${index} ✓`]),
      );
      // Killed while saves are still under way: the file is the old one or a new one, never a part.
      await Promise.race([Promise.all(saves), new Promise((resolve) => setTimeout(resolve, 15 * (round + 1)))]);
      process.kill(launcher.child.pid, 'SIGKILL');
      await launcher.waitForExit();
      reading = false;
      await reader;
      expect(reads).toBeGreaterThan(0);
      const saved = JSON.parse(readFileSync(file, 'utf8'));
      expect(saved.profiles.map((profile) => profile.id)).toContain('quarlix');
      await launcher.stop();
    }
    const after = await startLauncher({ appData });
    await after.waitForWindow('main', 'show');
    expect((await after.call('state')).config.profiles[0].name).toMatch(/^(Mirn Client|Round \d save \d+ ✓)$/);
  } finally {
    rmSync(appData, { recursive: true, force: true });
  }
});

test('a switch or a choice of a card on its way stays as set through a redraw, and a refusal sets it back', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true });
  const page = await bootedPage(launcher);
  const { answer, release, send } = await standIn(page);
  await page.evaluate(() => window.go('settings'));
  const active = (name) => page.locator(`[data-choice="${name}"] .seg.active`);
  const switchOf = (id) => ({
    press: () => page.locator(id).check(),
    set: () => expect(page.locator(id)).toBeChecked(),
    stored: () => expect(page.locator(id)).not.toBeChecked(),
  });
  const choiceOf = (name, value, label, before) => ({
    press: () => page.locator(`[data-choice="${name}"] [data-value="${value}"]`).click(),
    set: () => expect(active(name)).toHaveText(label),
    stored: () => expect(active(name)).toHaveText(before),
  });
  const sliderOf = (id, value, before) => ({
    press: () =>
      page.locator(id).evaluate((field, to) => {
        field.value = to;
        field.dispatchEvent(new Event('input', { bubbles: true }));
        field.dispatchEvent(new Event('change', { bubbles: true }));
      }, value),
    set: () => expect(page.locator(id)).toHaveValue(value),
    stored: () => expect(page.locator(id)).toHaveValue(before),
  });
  for (const [card, method, control] of [
    ['Start', 'setAutostart', switchOf('#setAutostart')],
    ['Personalize', 'setZoom', sliderOf('#setZoom', '1.2', '1')],
    ['Instant replay', 'irEnable', switchOf('#setReplay')],
    ['Instant replay', 'setExtra', choiceOf('irSeconds', 60, '60 s', '30 s')],
    ['Memory & Java', 'setExtra', choiceOf('gcPreset', 'zgc', 'ZGC', 'G1')],
    ['Game window', 'setExtra', switchOf('#setFullscreen')],
  ]) {
    await page.locator(`[data-entry="${card}"]`).click();
    await answer({ [method]: 'hold' });
    await control.press();
    // A setting that the game changed draws the page again while the change waits for its reply.
    await send('settingsChanged', { noDiscord: false });
    // The redraw is over once the replay card has read the recorder's state again.
    await expect(page.locator('#irInfo')).not.toBeEmpty();
    await control.set();
    await answer({ [method]: undefined });
    expect(await release(method, null, { error: 'the settings are busy' }), card).toBe(true);
    await expect(page.locator('body > .toast.error').last()).toHaveText('the settings are busy');
    await control.stored();
  }
});

test('Save takes one press until its reply, and a choice made while it is on its way waits for the next Save', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true });
  const page = await bootedPage(launcher);
  const { answer, release, calls } = await standIn(page);
  await page.evaluate(() => window.go('settings'));
  await page.locator('[data-entry="Appearance"]').click();
  const save = page.locator('#setSave');
  await answer({ saveSettings: 'hold' });
  await save.click();
  await expect(save).toHaveAttribute('aria-busy', 'true');
  await save.click();
  await save.press('Enter');
  expect(await calls('saveSettings')).toHaveLength(1);

  await page.locator('[data-choice="windowFrame"] [data-value="system"]').click();
  await answer({ saveSettings: undefined });
  const [sent] = await calls('saveSettings');
  expect(sent[0]).toMatchObject({ windowFrame: 'custom' });
  expect(await release('saveSettings', await launcher.call('saveSettings', sent))).toBe(true);
  await expect(page.locator('body > .toast.ok').last()).toHaveText('Settings saved');
  await expect(save).not.toHaveAttribute('aria-busy');
  await expect(page.locator('[data-choice="windowFrame"] .seg.active')).toHaveText('System');
  await save.click();
  await expect.poll(async () => (await calls('saveSettings')).at(-1)[0].windowFrame).toBe('system');
  await expect.poll(() => onDisk(launcher).windowFrame).toBe('system');
});

test('a fix ends the edits of the fields that it sets and keeps every other one', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true });
  const page = await bootedPage(launcher);
  const { answer } = await standIn(page);
  const slide = (selector, value) =>
    page.locator(selector).evaluate((field, to) => {
      field.value = to;
      field.dispatchEvent(new Event('input', { bubbles: true }));
    }, value);
  const memory = () => String(onDisk(launcher).profiles.find((p) => p.id === 'quarlix').memoryMb);
  for (const { fix, open, edit, shown } of [
    {
      fix: 'java',
      open: async () => {
        await page.evaluate(() => window.go('settings'));
        await page.locator('[data-entry="Memory & Java"]').click();
      },
      edit: async () => {
        await page.locator('#setJava').fill('/typed/java');
        await page.locator('#setJvmArgs').fill('-Xss4m');
      },
      shown: () => [
        ['#setJava', ''],
        ['#setJvmArgs', '-Xss4m'],
      ],
    },
    {
      fix: 'memory',
      open: () => page.evaluate(() => window.openPack('quarlix', 'settings')),
      edit: async () => {
        await page.locator('#pkName').fill('Typed name');
        await page.locator('#pkAuto').uncheck();
        await slide('#pkMem', '2048');
      },
      shown: () => [
        ['#pkName', 'Typed name'],
        ['#pkMem', memory()],
      ],
    },
  ]) {
    await open();
    await edit();
    // A start refused with a diagnostic that names the fix, asked for where the player is.
    const diagnostic = { fix, en: `Broken: ${fix}`, de: `Kaputt: ${fix}`, details: 'x', modSuggestions: [] };
    await answer({ modCheck: { data: [] }, launch: { error: `failed: ${fix}`, diagnostic } });
    await page.evaluate(() => window.launch('quarlix'));
    await page.locator('.modal #crMain').click();
    await expect(page.locator('body > .toast.ok').last()).toBeVisible();
    for (const [selector, value] of shown()) await expect(page.locator(selector), fix).toHaveValue(value);
  }
  expect(memory()).not.toBe('2048');
});
