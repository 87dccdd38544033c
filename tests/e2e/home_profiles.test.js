import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { bootedPage, standIn } from './kit/page.js';

// The home, the profile pages and the settings page in Chromium against the real core: what the user makes and
// changes there is in config.json and on the page again after a restart. The catalogues that the pages ask for are
// the stand-ins.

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

const onDisk = (launcher) =>
  JSON.parse(readFileSync(join(launcher.appData, '.quarlix-launcher', 'config.json'), 'utf8'));

test('a pack made in the wizard is renamed, pinned and deleted, and settings outlive a restart', async ({
  startLauncher,
}) => {
  const first = await startLauncher({ page: true, environment: services.env });
  const page = await shownPage(first);
  await page.evaluate(() => window.go('profiles'));
  await page.locator('#newProfile').click();
  await page.locator('.wz-tile[data-client="1"]').click();
  await page.locator('[data-next]').click();
  const version = await page.locator('.wz-list .list-row.active').getAttribute('data-version');
  await page.locator('[data-next]').click();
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

  const second = await startLauncher({ page: true, appData: first.appData, environment: services.env });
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

test('the built-in profile takes a new name in its editor and still offers no deletion', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true, environment: services.env });
  const page = await shownPage(launcher);
  await page.evaluate(() => window.openPack('quarlix', 'settings'));
  await expect(page.locator('#pkDelete')).toHaveCount(0);
  await page.locator('#pkName').fill('Mein Mirn');
  await page.locator('#pkSave').click();
  await expect(page.locator('.pk-name')).toHaveText('Mein Mirn');
  expect(onDisk(launcher).profiles.find((p) => p.id === 'quarlix').name).toBe('Mein Mirn');
});

// Each case sets and types fields of a form, has the page drawn again from new snapshots while the core changed
// something else, and saves: what the player set keeps its value, and the last field its focus and caret, while the
// rest shows the new state; Save sends what was typed. A switch that acts at once follows the new state. The
// editor's list of mods comes late, as a slow core answers it; the settings search has no Save.
const typedForms = [
  {
    form: 'the profile editor',
    open: async (page, core) => {
      await core.answer({ packMods: 'hold' });
      await page.evaluate(() => window.openPack('quarlix', 'settings'));
    },
    set: [['#pkAuto', false]],
    typed: [['#pkName', 'Mein Mirn']],
    redraws: async (page, core) => {
      expect(await core.release('packMods', [])).toBe(true);
      await expect(page.locator('.pk-facts')).toContainText('No mods');
    },
    meanwhile: ['renameProfile', ['quarlix', 'Anderer Name']],
    after: [
      ['.pk-name', 'text', 'Anderer Name'],
      ['#pkMem', 'enabled'],
    ],
    save: '#pkSave',
    stored: (config) => config.profiles.find((p) => p.id === 'quarlix'),
    expected: { name: 'Mein Mirn', memoryMb: 4096 },
  },
  {
    form: 'the settings of Java',
    open: async (page) => {
      await page.evaluate(() => window.go('settings'));
      await page.locator('[data-entry="Memory & Java"]').click();
    },
    set: [['#setMemory', '8192']],
    typed: [
      ['#setJava', '/opt/java 21/bin/java'],
      ['#setJvmArgs', '-XX:+UseZGC -Xss2m'],
    ],
    meanwhile: ['setExtra', ['gcPreset', 'zgc']],
    after: [
      ['#setMemoryText', 'text', '8.0 GB'],
      ['[data-choice="gcPreset"] .seg.active', 'text', 'ZGC'],
    ],
    save: '#setSave',
    stored: ({ javaPath, jvmArgs, memoryMb, gcPreset }) => ({ javaPath, jvmArgs, memoryMb, gcPreset }),
    expected: { javaPath: '/opt/java 21/bin/java', jvmArgs: '-XX:+UseZGC -Xss2m', memoryMb: 8192, gcPreset: 'zgc' },
  },
  {
    form: 'the size of the game window',
    open: async (page) => {
      await page.evaluate(() => window.go('settings'));
      await page.locator('[data-entry="Game window"]').click();
    },
    set: [['#setFullscreen', true]],
    settled: (config) => config.fullscreen === true,
    typed: [['#setResW', '1280']],
    meanwhile: ['setExtra', ['fullscreen', false]],
    after: [['#setFullscreen', 'unchecked']],
    save: '#setSave',
    stored: ({ resW, resH, fullscreen }) => ({ resW, resH, fullscreen }),
    expected: { resW: 1280, resH: 0, fullscreen: false },
  },
  {
    form: 'the settings search',
    open: (page) => page.evaluate(() => window.go('settings')),
    set: [],
    typed: [['#setSearch', 'memory']],
    meanwhile: ['setExtra', ['gcPreset', 'zgc']],
    after: [['[data-choice="gcPreset"] .seg.active', 'text', 'ZGC']],
  },
];

test('a redraw keeps what the player typed with its focus and caret, and Save sends it', async ({ startLauncher }) => {
  for (const form of typedForms) {
    await test.step(form.form, async () => {
      const launcher = await startLauncher({ page: true, environment: services.env });
      const page = await shownPage(launcher);
      const core = await standIn(page);
      await form.open(page, core);
      for (const [field, value] of form.set) {
        if (value === true) await page.locator(field).check();
        else if (value === false) await page.locator(field).uncheck();
        else await page.locator(field).fill(value);
      }
      if (form.settled) await expect.poll(async () => form.settled((await launcher.call('state')).config)).toBe(true);
      for (const [field, text] of form.typed) await page.locator(field).fill(text);
      // A selection of two characters, one from the start of the last field.
      const last = page.locator(form.typed.at(-1)[0]);
      await last.press('Home');
      for (const key of ['ArrowRight', 'Shift+ArrowRight', 'Shift+ArrowRight']) await last.press(key);
      await form.redraws?.(page, core);
      await launcher.call(...form.meanwhile);
      await page.evaluate(() => window.refreshState());

      for (const [field, text] of form.typed) await expect(page.locator(field)).toHaveValue(text);
      for (const [field, value] of form.set) {
        if (value === false) await expect(page.locator(field)).not.toBeChecked();
        else if (value !== true) await expect(page.locator(field)).toHaveValue(value);
      }
      for (const [field, kind, text] of form.after) {
        const el = page.locator(field);
        if (kind === 'enabled') await expect(el).toBeEnabled();
        else if (kind === 'unchecked') await expect(el).not.toBeChecked();
        else await expect(el).toHaveText(text);
      }
      const caret = () => {
        const el = document.activeElement;
        return [`#${el.id}`, el.selectionStart, el.selectionEnd];
      };
      expect(await page.evaluate(caret)).toEqual([form.typed.at(-1)[0], 1, 3]);

      if (form.save) {
        await page.locator(form.save).click();
        await expect.poll(async () => form.stored((await launcher.call('state')).config)).toMatchObject(form.expected);
        expect(form.stored(onDisk(launcher))).toMatchObject(form.expected);
      }
      await launcher.endSession();
      await launcher.waitForExit();
    });
  }
});

// Each case edits a form and leaves it unsaved, then shows the view anew (another profile, the page left and opened
// again, an imported backup): the fields show what is stored, and a Save there stores nothing of the old edit.
const openedAnew = [
  {
    view: "another profile's editor",
    edit: async (page) => {
      await page.evaluate(() => window.openPack('quarlix', 'settings'));
      await page.locator('#pkName').fill('Typed for Mirn');
      await page.locator('#pkAuto').uncheck();
      await page.locator('#pkMem').fill('8192');
    },
    anew: (page, other) => page.evaluate((id) => window.openPack(id, 'settings'), other),
    shows: [
      ['#pkName', 'Alpha'],
      ['#pkAuto', true],
    ],
    save: '#pkSave',
    stored: (config) => config.profiles.map(({ name, memoryMb }) => [name, memoryMb ?? 0]),
    expected: [
      ['Mirn Client', 0],
      ['Alpha', 0],
    ],
  },
  {
    view: 'the same editor after another page',
    edit: async (page) => {
      await page.evaluate(() => window.openPack('quarlix', 'settings'));
      await page.locator('#pkName').fill('Typed for Mirn');
    },
    anew: async (page) => {
      await page.evaluate(() => window.go('home'));
      await page.evaluate(() => window.openPack('quarlix', 'settings'));
    },
    shows: [['#pkName', 'Mirn Client']],
    save: '#pkSave',
    stored: (config) => config.profiles.map(({ name }) => name),
    expected: ['Mirn Client', 'Alpha'],
  },
  {
    view: 'the settings after another page',
    edit: async (page) => {
      await page.evaluate(() => window.go('settings'));
      await page.locator('[data-entry="Memory & Java"]').click();
      await page.locator('#setJvmArgs').fill('-Xss4m');
    },
    anew: async (page) => {
      await page.evaluate(() => window.go('home'));
      await page.evaluate(() => window.go('settings'));
      await page.locator('[data-entry="Window"]').click();
    },
    shows: [['#setJvmArgs', '']],
    save: '#setSave',
    stored: ({ jvmArgs }) => jvmArgs ?? '',
    expected: '',
  },
  {
    view: 'the settings after an import',
    edit: async (page) => {
      await page.evaluate(() => window.go('settings'));
      await page.locator('[data-entry="Memory & Java"]').click();
      await page.locator('#setMemory').fill('8192');
    },
    anew: async (page) => {
      await page.locator('[data-entry="Data & storage"]').click();
      await page.locator('#setImport').click();
      await expect(page.locator('body > .toast')).toHaveText('Backup restored: 2 profiles');
      await page.locator('[data-entry="Memory & Java"]').click();
    },
    shows: [
      ['#setMemory', '6144'],
      ['#setMemoryText', '6.0 GB', 'text'],
    ],
    save: '#setSave',
    stored: ({ memoryMb }) => memoryMb,
    expected: 6144,
  },
];

test('a view opened anew shows what is stored, and its Save stores nothing typed before', async ({ startLauncher }) => {
  for (const { view, edit, anew, shows, save, stored, expected } of openedAnew) {
    await test.step(view, async () => {
      let backup = null;
      const launcher = await startLauncher({ page: true, environment: services.env, fileDialog: () => backup });
      const other = (await launcher.call('createPack', ['Alpha', '1.21.4', 'vanilla', false])).config.profiles.at(
        -1,
      ).id;
      await launcher.call('saveSettings', [{ memoryMb: 6144 }]);
      backup = (await launcher.call('settingsExport')).file;
      await launcher.call('saveSettings', [{ memoryMb: 4096 }]);
      const page = await shownPage(launcher);
      await edit(page);
      await anew(page, other);
      for (const [field, value, kind] of shows) {
        if (value === true) await expect(page.locator(field)).toBeChecked();
        else if (kind === 'text') await expect(page.locator(field)).toHaveText(value);
        else await expect(page.locator(field)).toHaveValue(value);
      }
      await page.locator(save).click();
      await expect(page.locator('body > .toast')).toHaveText(/Saved|Settings saved/);
      expect(stored(onDisk(launcher))).toEqual(expected);
      await launcher.endSession();
      await launcher.waitForExit();
    });
  }
});

test('markup in a profile name or a news post stays text', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true, environment: services.env });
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

test('the wizard filters versions and counts only the latest loader reply', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true, environment: services.env });
  const page = await shownPage(launcher);
  // The version and loader catalogues answer through the channel, the loaders of 1.20.1 late.
  await page.evaluate(() => {
    const real = window.rpc;
    let next = 8_000_000;
    const versions = [
      { id: '1.21.4', type: 'release' },
      { id: '24w14a', type: 'snapshot' },
      { id: '1.20.1', type: 'release' },
      { id: 'b1.7.3', type: 'old_beta' },
    ];
    const loaders = (version) => [
      { id: 'vanilla', name: 'Vanilla', available: true },
      { id: 'fabric', name: 'Fabric', available: true },
      { id: 'forge', name: 'Forge', available: version === '1.20.1' },
    ];
    window.rpc = (method, args) => {
      if (method !== 'mcVersions' && method !== 'packLoaders') return real(method, args);
      const id = next++;
      const data = method === 'mcVersions' ? versions : loaders(args[0]);
      const wait = method === 'packLoaders' && args[0] === '1.20.1' ? 600 : 0;
      setTimeout(() => window.__launcherEvent({ type: 'rpc', data: { id, ok: true, data } }), wait);
      return id;
    };
  });
  await page.evaluate(() => window.go('profiles'));
  await page.locator('#newProfile').click();
  await page.locator('.wz-tile[data-client="0"]').click();
  await page.locator('[data-next]').click();
  const listed = page.locator('.wz-list [data-version] > span:first-child');
  await expect(listed).toHaveText(['1.21.4', '1.20.1']);
  await page.locator('[data-filter="snapshot"]').check();
  await expect(listed).toHaveCount(3);
  await page.locator('[data-filter="release"]').uncheck();
  await page.locator('[data-filter="snapshot"]').uncheck();
  // All three off turns Releases back on.
  await expect(page.locator('[data-filter="release"]')).toBeChecked();
  await expect(listed).toHaveText(['1.21.4', '1.20.1']);

  await page.locator('[data-version="1.20.1"]').click();
  await page.locator('[data-next]').click();
  await page.locator('[data-back]').click();
  await page.locator('[data-version="1.21.4"]').click();
  await page.locator('[data-next]').click();
  await expect(page.locator('[data-loader="forge"]')).toBeDisabled();
  await page.waitForTimeout(800);
  // The late answer for 1.20.1 came after the one for 1.21.4 and changed nothing.
  await expect(page.locator('[data-loader="forge"]')).toBeDisabled();
  await expect(page.locator('[data-loader="forge"]')).toContainText('Forge is not available for Minecraft 1.21.4');
  await page.locator('[data-loader="vanilla"]').click();
  await expect(page.locator('#wzName')).toHaveValue('1.21.4');
  await page.locator('[data-create]').click();
  await expect(page.locator('.pf-card .pf-name')).toContainText(['1.21.4']);
  const made = (await launcher.call('state')).config.profiles.at(-1);
  expect(made).toMatchObject({ name: '1.21.4', mcVersion: '1.21.4', loader: 'vanilla', vanilla: true });
});

test('the settings search shows every matching card, and a wrong size is refused before it is sent', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true, environment: services.env });
  const page = await shownPage(launcher);
  await page.evaluate(() => window.go('settings'));
  await expect(page.locator('.sx-card:visible')).toHaveCount(1);
  await page.locator('#setSearch').fill('java');
  await expect(page.locator('.sx-card:visible')).toHaveAttribute('data-card', 'Memory & Java');
  await expect(page.locator('.sx-entry.active')).toHaveCount(0);
  await page.locator('#setSearch').fill('');
  await expect(page.locator('.sx-card:visible')).toHaveAttribute('data-card', 'Start');

  // The computer's figures show on the first visit and on every later one.
  for (let visit = 0; visit < 2; visit++) {
    await page.evaluate(() => window.go('home'));
    await page.evaluate(() => window.go('settings'));
    await page.locator('[data-entry="Memory & Java"]').click();
    await expect(page.locator('#setSys')).toHaveText(/^\d+\.\d GB memory · \d+ threads$/);
    await expect(page.locator('#setRamAuto').locator('xpath=..')).toContainText(/\d+\.\d GB on this computer/);
  }

  await page.locator('[data-entry="Game window"]').click();
  await page.locator('#setResW').fill('100');
  await page.locator('#setResW').press('Tab');
  await expect(page.locator('body > .toast')).toContainText('360 to 7680');
  // The field shows the stored size again, as the size was not taken.
  await expect(page.locator('#setResW')).toHaveValue('');
  await page.locator('#setResW').fill('1920');
  await page.locator('#setResH').fill('1080');
  await page.locator('#setResH').press('Tab');
  await expect.poll(() => launcher.call('state').then((s) => [s.config.resW, s.config.resH])).toEqual([1920, 1080]);

  await page.evaluate(() => window.I18N.set('de'));
  await expect(page.locator('[data-entry="Data & storage"]')).toHaveText('Daten & Speicher');
});

test('a narrow window leaves nothing cut or covered, and the hero names a profile by what it runs', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true, environment: services.env });
  for (const [name, version, loader, vanilla] of [
    ['Forge but vanilla-flagged', '1.20.1', 'forge', true],
    ['Plain', '1.21.4', 'vanilla', true],
    ...Array.from({ length: 5 }, (_, i) => [`Pack ${i}`, '1.21.4', 'fabric', false]),
  ]) {
    await launcher.call('createPack', [name, version, loader, vanilla]);
  }
  const page = await shownPage(launcher);
  await page.setViewportSize({ width: 1100, height: 680 });
  await page.evaluate(() => window.refreshState());

  // Without a player count the live chip says nothing rather than a lone dash.
  await page.evaluate(() => window.go('home'));
  await expect(page.locator('#liveChip')).toBeHidden();
  for (const [name, kind] of [
    ['Forge but vanilla-flagged', 'Custom'],
    ['Plain', 'Vanilla'],
  ]) {
    await page.locator('.home-card', { hasText: name }).click();
    await expect(page.locator('.hero-eyebrow'), name).toHaveText(new RegExp(`^${kind}( · |$)`));
  }

  // The last profile card scrolls clear of the floating dock.
  await page.evaluate(() => window.go('profiles'));
  await page.locator('#main').evaluate((main) => main.scrollTo(0, main.scrollHeight));
  const card = await page.locator('.pf-card').last().boundingBox();
  const dock = await page.locator('#playDock').boundingBox();
  expect(card.y + card.height).toBeLessThanOrEqual(dock.y);

  // The German placeholder of the settings search fits its field.
  await page.evaluate(() => window.I18N.set('de'));
  await page.evaluate(() => window.go('settings'));
  const room = await page.locator('#setSearch').evaluate((input) => {
    const style = getComputedStyle(input);
    const context = document.createElement('canvas').getContext('2d');
    context.font = `${style.fontSize} ${style.fontFamily}`;
    const free = input.clientWidth - Number.parseFloat(style.paddingLeft) - Number.parseFloat(style.paddingRight);
    return { text: input.placeholder, need: context.measureText(input.placeholder).width, free };
  });
  expect(room.text).toBe('Einstellungen suchen');
  expect(room.need).toBeLessThanOrEqual(room.free);
});

// Gives the oldest held call of `method` the reply that the core gives to the same request, which the test sends
// through the page's channel once the method is no longer held.
async function releaseByCore(launcher, core, method) {
  await core.answer({ [method]: undefined });
  const [args] = await core.calls(method);
  return core.release(method, await launcher.call(method, args));
}

const profileIds = (launcher) => onDisk(launcher).profiles.map((p) => p.id);

test('the star turns the pin the other way from what is stored at each press', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true, environment: services.env });
  const page = await shownPage(launcher);
  await page.evaluate(() => window.go('profiles'));
  const star = page.locator('.pf-card[data-id="quarlix"] [data-pin]');
  for (const pinned of [true, false, true]) {
    await star.click();
    await expect(star).toHaveAttribute('aria-pressed', String(pinned));
    await expect.poll(() => onDisk(launcher).profiles.find((p) => p.id === 'quarlix').pinned ?? false).toBe(pinned);
  }
});

// Each case presses a control twice while the core's reply is held: one request goes, the control shows busy until
// its reply, which the core gives, and what it makes or changes is there once.
const pressedTwice = [
  {
    control: 'the star of a profile card',
    method: 'pinProfile',
    open: (page) => page.evaluate(() => window.go('profiles')),
    busy: '.pf-card[data-id="quarlix"] [data-pin]',
    press: (page) => page.locator('.pf-card[data-id="quarlix"] [data-pin]').dblclick(),
    made: (launcher) => expect(onDisk(launcher).profiles.find((p) => p.id === 'quarlix').pinned).toBe(true),
  },
  {
    control: "Enter twice in the wizard's name",
    method: 'createPack',
    open: openWizardName,
    busy: '[data-create]',
    press: async (page) => {
      await page.locator('#wzName').press('Enter');
      await page.locator('#wzName').press('Enter');
    },
    made: async (launcher, page) => {
      await expect(page.locator('.pf-card', { hasText: 'Twice' })).toHaveCount(1);
      expect(onDisk(launcher).profiles.filter((p) => p.name === 'Twice')).toHaveLength(1);
    },
  },
  {
    control: "the wizard's Create, then Enter in its name",
    method: 'createPack',
    open: openWizardName,
    busy: '#wzName',
    press: async (page) => {
      await page.locator('[data-create]').click();
      await page.locator('#wzName').press('Enter');
    },
    made: async (launcher) => expect(onDisk(launcher).profiles.filter((p) => p.name === 'Twice')).toHaveLength(1),
  },
  {
    control: "the editor's Save",
    method: 'renameProfile',
    open: async (page) => {
      await page.evaluate(() => window.openPack('quarlix', 'settings'));
      await page.locator('#pkName').fill('Once');
    },
    busy: '#pkSave',
    press: (page) => page.locator('#pkSave').dblclick(),
    made: async (launcher, page, core) => {
      await expect(page.locator('body > .toast')).toHaveText('Saved');
      expect(await core.calls('setProfileMemory')).toEqual([['quarlix', 0]]);
      expect(onDisk(launcher).profiles[0].name).toBe('Once');
    },
  },
  {
    control: "the editor's armed Delete",
    method: 'deleteProfile',
    open: async (page, launcher) => {
      await launcher.call('createPack', ['Doomed', '1.21.4', 'vanilla', true]);
      await page.evaluate(() => window.refreshState());
      const id = profileIds(launcher).at(-1);
      await page.evaluate((pack) => window.openPack(pack, 'settings'), id);
      await page.locator('#pkDelete').click();
    },
    busy: '#pkDelete',
    press: (page) => page.locator('#pkDelete').dblclick(),
    made: async (launcher, page) => {
      await expect(page.locator('#page-profiles')).toHaveClass(/\bactive\b/);
      await expect(page.locator('body > .toast')).toHaveText('Profile removed (its folder stays)');
      expect(profileIds(launcher)).toEqual(['quarlix']);
    },
  },
];

async function openWizardName(page) {
  await page.evaluate(() => window.go('profiles'));
  await page.locator('#newProfile').click();
  await page.locator('[data-next]').click();
  await page.locator('[data-next]').click();
  await expect(page.locator('[data-loader="fabric"]')).toBeEnabled();
  await page.locator('#wzName').fill('Twice');
}

test('a control pressed twice while its reply is held sends one request and makes one thing', async ({
  startLauncher,
}) => {
  for (const { control, method, open, busy, press, made } of pressedTwice) {
    await test.step(control, async () => {
      const launcher = await startLauncher({ page: true, environment: services.env });
      const page = await shownPage(launcher);
      const core = await standIn(page);
      await open(page, launcher);
      await core.answer({ [method]: 'hold' });
      await press(page);
      expect(await core.calls(method)).toHaveLength(1);
      await expect(page.locator(busy)).toHaveAttribute('aria-busy', 'true');
      expect(await releaseByCore(launcher, core, method)).toBe(true);
      await made(launcher, page, core);
      // The page's one and the test's own, which goes through the page's channel.
      expect(await core.calls(method)).toHaveLength(2);
      await expect(page.locator('[aria-busy="true"]')).toHaveCount(0);
      await launcher.endSession();
      await launcher.waitForExit();
    });
  }
});

// Each case presses a control in the editor of one profile and opens another's while the core's reply is held:
// everything the press sends and does names the profile it was pressed for, and the other one's editor stays.
const anotherOpened = [
  {
    press: "the first profile's Save",
    first: 'quarlix',
    method: 'renameProfile',
    act: async (page) => {
      await page.locator('#pkName').fill('Alpha');
      await page.locator('#pkAuto').uncheck();
      await page.locator('#pkMem').fill('8192');
      await page.locator('#pkSave').click();
    },
    toast: 'Saved',
    after: async (core) => expect(await core.calls('setProfileMemory')).toEqual([['quarlix', 8192]]),
    stored: (other, first) => [
      ['quarlix', 'Alpha', 8192],
      [other, 'Beta', 0],
      [first, 'Doomed', 0],
    ],
  },
  {
    press: "the first profile's armed Delete",
    first: 'doomed',
    method: 'deleteProfile',
    act: async (page) => {
      await page.locator('#pkDelete').click();
      await page.locator('#pkDelete').click();
    },
    toast: 'Profile removed (its folder stays)',
    stored: (other) => [
      ['quarlix', 'Mirn Client', 0],
      [other, 'Beta', 0],
    ],
  },
];

test('a press in one profile acts on that profile when another one opens before its reply', async ({
  startLauncher,
}) => {
  for (const { press, first, method, act, toast, after, stored } of anotherOpened) {
    await test.step(press, async () => {
      const launcher = await startLauncher({ page: true, environment: services.env });
      const other = (await launcher.call('createPack', ['Beta', '1.21.4', 'vanilla', false])).config.profiles.at(-1).id;
      const doomed = (await launcher.call('createPack', ['Doomed', '1.21.4', 'vanilla', false])).config.profiles.at(
        -1,
      ).id;
      const page = await shownPage(launcher);
      const core = await standIn(page, { replies: { [method]: 'hold' } });
      await page.evaluate(() => window.refreshState());
      await page.evaluate((id) => window.openPack(id, 'settings'), first === 'doomed' ? doomed : first);
      await act(page);
      await page.evaluate((id) => window.openPack(id, 'settings'), other);
      await expect(page.locator('#pkName')).toHaveValue('Beta');
      expect(await releaseByCore(launcher, core, method)).toBe(true);

      await expect(page.locator('body > .toast')).toHaveText(toast);
      await after?.(core);
      const kept = onDisk(launcher).profiles.map(({ id, name, memoryMb }) => [id, name, memoryMb ?? 0]);
      expect(kept).toEqual(stored(other, doomed));
      // The open editor is still the other profile's, with what is stored for it.
      await expect(page.locator('#page-pack')).toHaveClass(/\bactive\b/);
      await expect(page.locator('.pk-name')).toHaveText('Beta');
      await expect(page.locator('#pkAuto')).toBeChecked();
      await launcher.endSession();
      await launcher.waitForExit();
    });
  }
});
