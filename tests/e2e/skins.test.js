import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServices } from '../services/index.js';
import { skinPicture } from '../services/skins.js';
import { expect, test } from './kit/fixtures.js';
import { bootedPage, standIn } from './kit/page.js';
import { deployedEnvironment, signIn } from './kit/stand_ins.js';

// The skin library end to end: what a launch uploads and applies, and the wardrobe's Skins view and the skin changer
// in Chromium against the real core.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services?.stop();
});

const PROFILE = { id: 'alpha', name: 'Alpha', mcVersion: '1.20.1', loader: 'vanilla' };
const dataUrl = (bytes) => `data:image/png;base64,${Buffer.from(bytes).toString('base64')}`;

function startWithProfile(startLauncher, options = {}) {
  const appData = test.info().outputPath(`App Daten ${Math.random().toString(36).slice(2)} ü`);
  const data = join(appData, '.quarlix-launcher');
  mkdirSync(join(data, 'instances', PROFILE.id), { recursive: true });
  writeFileSync(join(data, 'instances', PROFILE.id, 'standin-script.txt'), 'nowindow token exit:0');
  writeFileSync(
    join(data, 'config.json'),
    JSON.stringify({ profiles: [{ memoryMb: 0, created: 1, ...PROFILE }], selectedProfile: PROFILE.id }),
  );
  return startLauncher({ appData, ...options, environment: deployedEnvironment(services) });
}

/** One launch to its end; gives the texts of its `log` events. */
async function play(launcher) {
  const main = await launcher.document('main');
  const from = main.events.lines.length;
  const reply = await launcher.request('launch', { profileId: PROFILE.id });
  expect(reply, JSON.stringify(reply)).toMatchObject({ ok: true });
  await main.events.waitFor((event) => event.type === 'gameExit', { from, timeout: main.timeout });
  return main.events.lines
    .slice(from)
    .filter((event) => event.type === 'log')
    .map((event) => event.data);
}

test('an equipped skin goes on its own account at the next start, a refusal keeps it pending, and a saved skin is applied locally @system', async ({
  startLauncher,
}) => {
  const launcher = await startWithProfile(startLauncher);
  await signIn(launcher, services, 'ada@example.test');
  const knight = await skinPicture(7);
  const { id } = await launcher.call('skinAddFile', [dataUrl(knight), 'Knight.png', 'slim']);
  await launcher.call('skinEquip', [id, '']);

  const logs = await play(launcher);
  expect(logs).toContain('Skin changed to Knight');
  expect(services.microsoft.uploads).toHaveLength(1);
  expect(services.microsoft.uploads[0]).toMatchObject({ uuid: '2f9c7a41b3e04d0f8a66c1d25e7b9f03', variant: 'slim' });
  expect(Buffer.compare(services.microsoft.uploads[0].image, knight)).toBe(0);
  expect(services.microsoft.violations).toEqual([]);
  let view = await launcher.call('skinLibrary', [false]);
  expect(view).toMatchObject({ current: id, pending: null });

  // Refused: the change waits for the next start.
  const { id: other } = await launcher.call('skinAddFile', [dataUrl(await skinPicture(8)), 'Other.png', 'classic']);
  await launcher.call('skinEquip', [other, '']);
  services.microsoft.skinRefusal = { status: 400, body: { errorMessage: 'Invalid skin' } };
  expect(await play(launcher)).toContain(
    'Skin change failed, keeping the current skin: Mojang refused the skin: Invalid skin',
  );
  view = await launcher.call('skinLibrary', [false]);
  expect(view.pending).toEqual({ id: other, variant: 'classic' });

  // Another account uploads nothing, and the change stays for Ada.
  services.microsoft.skinRefusal = null;
  await signIn(launcher, services, 'bo@example.test');
  await play(launcher);
  expect(services.microsoft.uploads).toHaveLength(2);

  // Bo's saved skin of a player is copied over Bo's skin address in the game's own skin folder.
  await launcher.call('saveSkin', [PROFILE.id, 'Kestrel']);
  services.microsoft.dress('bo@example.test', {
    skins: [{ id: 's', state: 'ACTIVE', url: 'http://textures.minecraft.net/texture/bo', variant: 'CLASSIC' }],
  });
  expect(await play(launcher)).toContain('Applied saved local skin from Kestrel');
  const name = createHash('sha1').update('http://textures.minecraft.net/texture/bo').digest('hex');
  const applied = join(launcher.appData, '.quarlix-launcher', 'assets', 'skins', `${name}.png`);
  expect(existsSync(applied)).toBe(true);
  const saved = join(launcher.appData, '.quarlix-launcher', 'instances', PROFILE.id, 'quarlix', 'skin.png');
  expect(Buffer.compare(readFileSync(applied), readFileSync(saved))).toBe(0);
});

// The library's quick changes take its lock; the calls to the services of a sync or an upload run without it, and
// what those bring is written into the library as it stands once they end.
test('a library sync or an upload held at the services holds up no rename or equip, and the later change stands', async ({
  startLauncher,
}) => {
  const launcher = await startWithProfile(startLauncher);
  await signIn(launcher, services, 'ada@example.test');
  const knight = await skinPicture(7);
  const { id } = await launcher.call('skinAddFile', [dataUrl(knight), 'Knight.png', 'slim']);
  services.microsoft.dress('ada@example.test', {
    skins: [{ id: 's', state: 'ACTIVE', url: 'http://textures.minecraft.net/texture/worn', variant: 'CLASSIC' }],
  });
  services.microsoft.textures.set('https://textures.minecraft.net/texture/worn', await skinPicture(9));

  const checked = services.fault('/minecraft/profile', { stall: true });
  const synced = launcher.request('skinLibrary', [true]);
  await checked.reached;
  await launcher.call('skinRename', [id, 'Night']);
  checked.release();
  const library = (await synced).data;
  expect(library.items.map((item) => item.name).sort()).toEqual(['AdaBuilds (account)', 'Night']);

  await launcher.call('skinEquip', [id, '']);
  const uploading = services.fault('/minecraft/profile/skins', { stall: true });
  const main = await launcher.document('main');
  const from = main.events.lines.length;
  const launched = launcher.request('launch', { profileId: PROFILE.id });
  await uploading.reached;
  const { id: other } = await launcher.call('skinAddFile', [dataUrl(await skinPicture(8)), 'Other.png', 'classic']);
  await launcher.call('skinRename', [id, 'Knight']);
  await launcher.call('skinEquip', [other, '']);
  uploading.release();
  expect((await launched).ok).toBe(true);
  await main.events.waitFor((event) => event.type === 'gameExit', { from, timeout: main.timeout });
  expect(services.microsoft.uploads).toHaveLength(1);
  expect(Buffer.compare(services.microsoft.uploads[0].image, knight)).toBe(0);
  // The skin equipped during the upload waits for the next start, and the rename during it stays.
  const view = await launcher.call('skinLibrary', [false]);
  expect(view).toMatchObject({ current: id, pending: { id: other, variant: 'classic' } });
  expect(view.items.find((item) => item.id === id).name).toBe('Knight');
});

// Ada wears W and has equipped K. While one call to the services is held the other work runs, and W, equipped once
// more as the player's last choice, must wait for the next start and then go on, whatever the account wore when.
const lastEquipRounds = [
  {
    what: 'the upload of K is held while W is equipped',
    held: '/minecraft/profile/skins',
    start: (launcher) => play(launcher),
    meanwhile: (launcher, worn) => launcher.call('skinEquip', [worn, '']),
    after: async () => {},
  },
  {
    what: 'a sync that read W is held while K goes on',
    held: '/minecraft/profile',
    start: (launcher) => launcher.call('skinLibrary', [true]),
    meanwhile: (launcher) => play(launcher),
    after: (launcher, worn) => launcher.call('skinEquip', [worn, '']),
  },
];
for (const { what, held, start, meanwhile, after } of lastEquipRounds) {
  test(`the skin equipped last stands when ${what}`, async ({ startLauncher }) => {
    const launcher = await startWithProfile(startLauncher);
    await signIn(launcher, services, 'ada@example.test');
    const worn = await skinPicture(9);
    services.microsoft.dress('ada@example.test', {
      skins: [{ id: 's', state: 'ACTIVE', url: 'http://textures.minecraft.net/texture/worn', variant: 'CLASSIC' }],
    });
    services.microsoft.textures.set('https://textures.minecraft.net/texture/worn', worn);
    const { current: wornId } = await launcher.call('skinLibrary', [true]);
    const { id } = await launcher.call('skinAddFile', [dataUrl(await skinPicture(7)), 'Knight.png', 'classic']);
    await launcher.call('skinEquip', [id, '']);

    const holding = services.fault(held, { stall: true, times: 1 });
    const started = start(launcher);
    await holding.reached;
    await meanwhile(launcher, wornId);
    holding.release();
    await started;
    await after(launcher, wornId);
    expect(await launcher.call('skinLibrary', [false])).toMatchObject({
      current: id,
      pending: { id: wornId, variant: 'classic' },
    });

    await play(launcher);
    expect(services.microsoft.uploads).toHaveLength(2);
    expect(Buffer.compare(services.microsoft.uploads[1].image, worn)).toBe(0);
    expect(await launcher.call('skinLibrary', [false])).toMatchObject({ current: wornId, pending: null });
  });
}

/** The real page, not signed in. */
async function skinPage(startLauncher) {
  const launcher = await startWithProfile(startLauncher, { page: true });
  const page = await bootedPage(launcher);
  return { launcher, page };
}

async function openSkins(page) {
  await page.evaluate(() => window.go('wardrobe'));
  await page.locator('#page-wardrobe .group-tabs [data-tab="wardrobe#skins"]').click();
  await page.locator('.wd-tools #slSearch').waitFor();
}

/** The Skins view with its preview's draw calls counted: `still()` gives how many came in the next 400 ms. */
async function countedStage(startLauncher) {
  const { page } = await skinPage(startLauncher);
  // The home's own player would draw there; the count is of the skin page's stage alone.
  await page.evaluate(() => window.Theme.apply({ ...window.Theme.current, hero3d: false }));
  await page.evaluate(() => {
    window.__draws = 0;
    for (const kind of [window.WebGL2RenderingContext, window.WebGLRenderingContext]) {
      const draw = kind.prototype.drawElements;
      kind.prototype.drawElements = function (...args) {
        window.__draws++;
        return draw.apply(this, args);
      };
    }
  });
  await openSkins(page);
  await page.locator('#wdStage canvas').waitFor();
  const draws = () => page.evaluate(() => window.__draws);
  const still = async () => {
    const before = await draws();
    await page.waitForTimeout(400);
    return (await draws()) - before;
  };
  return { page, draws, still };
}

/** The colour of the card art at skin pixel (x, y) of its 16 x 32 front view. */
const artPixel = (page, key, x, y) =>
  page.evaluate(
    async ([k, px, py]) => {
      const img = document.querySelector(`img[data-sl-thumb="${k}"][src]`);
      const picture = new Image();
      picture.src = img.src;
      await picture.decode();
      const canvas = document.createElement('canvas');
      canvas.width = 96;
      canvas.height = 192;
      const g = canvas.getContext('2d');
      g.drawImage(picture, 0, 0);
      return [...g.getImageData(px * 6 + 3, py * 6 + 3, 1, 1).data];
    },
    [key, x, y],
  );
const skinColour = (seed, x, y) => [(x * 4 + seed * 40) % 256, (y * 4) % 256, (seed * 97) % 256, 255];

test('a start through the official launcher puts the waiting skin on the account first', async ({ startLauncher }) => {
  const launcher = await startWithProfile(startLauncher);
  await signIn(launcher, services, 'ada@example.test');
  const knight = await skinPicture(7);
  const { id } = await launcher.call('skinAddFile', [dataUrl(knight), 'Knight.png', 'classic']);
  await launcher.call('skinEquip', [id, '']);
  // Whether the official launcher can then be opened depends on the machine; the skin goes on before that.
  await launcher.request('launch', { profileId: PROFILE.id, mode: 'official' });
  expect(services.microsoft.uploads).toHaveLength(1);
  expect(Buffer.compare(services.microsoft.uploads[0].image, knight)).toBe(0);
  expect(await launcher.call('skinLibrary', [false])).toMatchObject({ current: id, pending: null });
});

// A save fetches the player's skin before it writes it into the profile; an equip clears every profile's saved skin.
// Kestrel's lookup is held until every step has been sent: the later of them, as the player chose them, stands.
const savedSkinRounds = [
  { steps: ['save Kestrel', 'equip'], saved: '' },
  { steps: ['save Kestrel', 'save Brindle', 'equip'], saved: '' },
  { steps: ['equip', 'save Kestrel'], saved: 'Kestrel' },
];
for (const { steps, saved } of savedSkinRounds) {
  test(`of a saved skin and an equip (${steps.join(', ')}) the later one stands`, async ({ startLauncher }) => {
    const launcher = await startWithProfile(startLauncher);
    await signIn(launcher, services, 'ada@example.test');
    const { id } = await launcher.call('skinAddFile', [dataUrl(await skinPicture(7)), 'Knight.png', 'classic']);
    const held = services.fault('/users/profiles/minecraft/Kestrel', { stall: true, times: 1 });
    const saves = [];
    for (const step of steps) {
      if (step === 'equip') {
        expect((await launcher.call('skinEquip', [id, ''])).pending).toEqual({ id, variant: 'classic' });
        continue;
      }
      const player = step.replace('save ', '');
      saves.push([player, launcher.request('saveSkin', [PROFILE.id, player])]);
      if (player === 'Kestrel') await held.reached;
    }
    held.release();
    // A save that a later equip outdid says so.
    for (const [player, reply] of saves) {
      expect(await reply, player).toMatchObject({ ok: true, data: { player, saved: player === saved } });
    }

    expect(await launcher.call('skinStatus', [PROFILE.id])).toEqual({ player: saved });
    const image = join(launcher.appData, '.quarlix-launcher', 'instances', PROFILE.id, 'quarlix', 'skin.png');
    expect(existsSync(image)).toBe(saved !== '');
    expect((await launcher.call('skinLibrary', [false])).pending).toEqual({ id, variant: 'classic' });
  });
}

test('the Skins view lists skins with card art for each layout, shows names as text, and looks right in both languages', async ({
  startLauncher,
}) => {
  const { launcher, page } = await skinPage(startLauncher);
  for (const [width, height] of [
    [1280, 800],
    [1100, 680],
  ]) {
    await page.setViewportSize({ width, height });
    await openSkins(page);
    await expect(page.locator('.wd-tiles')).toContainText('No skins yet.');
    await page.screenshot({ path: test.info().outputPath(`skins-empty-en-${width}.png`) });
  }

  const classic = await launcher.call('skinAddFile', [dataUrl(await skinPicture(1)), 'Classic.png', 'classic']);
  const slim = await launcher.call('skinAddFile', [dataUrl(await skinPicture(2)), 'Slim.png', 'slim']);
  const older = await launcher.call('skinAddFile', [dataUrl(await skinPicture(3, 32)), 'Older.png', 'classic']);
  await launcher.call('skinAddFile', [dataUrl(await skinPicture(4)), '<img src=x onerror=hit=1>.png', '']);
  await page.evaluate(() => window.SkinLib.refresh(false));
  await expect(page.locator('.sl-card')).toHaveCount(4);
  await expect(page.locator('.sl-card .sl-name').first()).toHaveText('<img src=x onerror=hit=1>');
  expect(await page.evaluate(() => window.hit)).toBeUndefined();
  await expect(page.locator('.sl-warning')).toContainText('Sign in with Microsoft');
  await expect(page.locator('[data-sl-equip]').first()).toBeDisabled();

  await page.locator(`img[data-sl-thumb="${older.id}:classic"][src]`).waitFor();
  await page.locator(`img[data-sl-thumb="${slim.id}:slim"][src]`).waitFor();
  await page.locator(`img[data-sl-thumb="${classic.id}:classic"][src]`).waitFor();
  // The right arm starts at the card's left edge for classic arms and one pixel in for slim ones.
  expect(await artPixel(page, `${classic.id}:classic`, 0, 10)).toEqual(skinColour(1, 44, 38));
  expect(await artPixel(page, `${slim.id}:slim`, 0, 10)).toEqual([0, 0, 0, 0]);
  expect(await artPixel(page, `${slim.id}:slim`, 1, 10)).toEqual(skinColour(2, 44, 38));
  // The older layout mirrors the right arm and leg on the left and lays no jacket over the body.
  expect(await artPixel(page, `${older.id}:classic`, 12, 10)).toEqual(skinColour(3, 47, 22));
  expect(await artPixel(page, `${older.id}:classic`, 8, 22)).toEqual(skinColour(3, 7, 22));
  expect(await artPixel(page, `${older.id}:classic`, 5, 10)).toEqual(skinColour(3, 21, 22));

  // Switching arms paints the card anew under its new key.
  await page.locator(`[data-sl-variant="${classic.id}"]`).click();
  await page.locator(`img[data-sl-thumb="${classic.id}:slim"][src]`).waitFor();

  for (const lang of ['en', 'de']) {
    if (lang === 'de') {
      await page.evaluate(() => window.go('settings'));
      await page.locator('[data-entry="Language"]').click();
      await page.locator('#setLang').selectOption('de');
      await openSkins(page);
    }
    for (const [width, height] of [
      [1280, 800],
      [1100, 680],
    ]) {
      await page.setViewportSize({ width, height });
      await page.locator(`[data-sl-card="${slim.id}"]`).click();
      await page.screenshot({ path: test.info().outputPath(`skins-filled-${lang}-${width}.png`) });
    }
  }
  await page.evaluate(() => window.go('skinchanger'));
  await page.locator('#skinProfile option').first().waitFor({ state: 'attached' });
  await page.screenshot({ path: test.info().outputPath('skinchanger.png') });
});

test('a search checks the name first, and page files are still served while ten skin lookups hang', async ({
  startLauncher,
}) => {
  const { page } = await skinPage(startLauncher);
  await openSkins(page);
  await page.locator('#slPlayer').fill('not-a-name');
  await page.locator('#slSearch').click();
  await expect(page.locator('.toast').last()).toContainText('Enter a valid Minecraft Java username');
  expect(services.requestsTo('api.mojang.com')).toHaveLength(0);

  await page.locator('#slPlayer').fill('Kestrel');
  await page.locator('#slPlayer').press('Enter');
  await expect(page.locator('[data-sl-found] .sl-name')).toHaveText('Kestrel');
  await expect(page.locator('.wd-caption')).toContainText("Kestrel's skin");

  const stalled = services.fault(/users\/profiles\/minecraft\/Hang/, { stall: true });
  const statuses = page.evaluate(() =>
    Promise.all(Array.from({ length: 10 }, (_, i) => fetch(`/skin/Hang${i}.json`).then((answer) => answer.status))),
  );
  await expect.poll(() => services.requestsTo('Hang').length).toBe(10);
  expect(await page.evaluate(() => fetch('/index.html').then((answer) => answer.status))).toBe(200);
  expect(await page.evaluate(() => fetch('/skin/Brindle.json').then((answer) => answer.status))).toBe(200);
  stalled.release();
  expect(await statuses).toEqual(Array(10).fill(404));
});

test('the preview stage draws no frames while paused, hidden or out of view', async ({ startLauncher }) => {
  const { page, draws, still } = await countedStage(startLauncher);
  await expect.poll(draws).toBeGreaterThan(0);

  await page.evaluate(() => window.SkinStage.setPaused(true));
  await page.waitForTimeout(100);
  expect(await still()).toBe(0);
  await page.evaluate(() => window.SkinStage.setPaused(false));
  await expect.poll(still).toBeGreaterThan(0);

  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.waitForTimeout(100);
  expect(await still()).toBe(0);
  await page.evaluate(() => {
    delete document.visibilityState;
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await expect.poll(still).toBeGreaterThan(0);

  await page.evaluate(() => window.go('home'));
  await page.waitForTimeout(200);
  expect(await still()).toBe(0);
});

test('the preview stage rests while the launcher saves power in the background', async ({ startLauncher }) => {
  const { page, still } = await countedStage(startLauncher);
  const powerSave = (saving) =>
    page.evaluate((on) => window.__launcherEvent({ type: 'powerSave', data: { saving: on } }), saving);
  await expect.poll(still).toBeGreaterThan(0);

  await powerSave(true);
  await page.waitForTimeout(100);
  expect(await still()).toBe(0);
  await powerSave(false);
  await expect.poll(still).toBeGreaterThan(0);
});

test('the skin changer tells a save from one that a later choice outdid, in both languages', async ({
  startLauncher,
}) => {
  const { page } = await skinPage(startLauncher);
  const { answer } = await standIn(page);
  await page.evaluate(() => window.go('skinchanger'));
  await page.locator('#skinPlayer').fill('Kestrel');
  await page.locator('#skinSearch').click();
  const save = page.locator('#skinSave');
  const said = page.locator('body > .toast .toast-text');
  await save.click();
  await expect(said).toHaveText('Skin from Kestrel saved');

  await answer({ saveSkin: { data: { player: 'Kestrel', saved: false } } });
  for (const [lang, text] of [
    ['en', 'Skin from Kestrel not saved: a skin you chose later stands'],
    ['de', 'Skin von Kestrel nicht gespeichert: ein später gewählter Skin gilt'],
  ]) {
    await page.evaluate((language) => window.I18N.set(language), lang);
    await save.click();
    await expect(said).toHaveText(text);
  }
});

// The page learns of a sign-in from the `login` event and the snapshot that follows; what it showed for nobody goes.
test('a sign-in while the Skins view shows takes its warning away and names the player under the preview', async ({
  startLauncher,
}) => {
  const { launcher, page } = await skinPage(startLauncher);
  const { answer, send } = await standIn(page);
  await openSkins(page);
  const warning = page.locator('.wd-tools .sl-warning');
  await expect(warning).toContainText('Sign in with Microsoft to change your account skin');
  await expect(page.locator('.wd-player')).toHaveText('Not logged in');

  const ada = { name: 'AdaBuilds', uuid: '2f9c7a41b3e04d0f8a66c1d25e7b9f03' };
  const library = { loggedIn: true, account: ada.name, current: '', pending: null, items: [] };
  await answer({
    state: { data: { ...(await launcher.call('state')), account: ada } },
    skinLibrary: { data: library },
    skinStatus: { data: { player: ada.name } },
  });
  await send('login', { ok: true, ...ada });
  await expect(warning).toHaveCount(0);
  await expect(page.locator('.wd-player')).toHaveText(ada.name);
});

/**
 * The real page with the accounts of `emails` signed in, the last one active, and the skins named in the library,
 * all set up by requests before it opens.
 */
async function signedInSkinPage(startLauncher, names, emails = ['ada@example.test']) {
  const before = await startWithProfile(startLauncher);
  for (const email of emails) await signIn(before, services, email);
  const ids = [];
  for (const [i, name] of names.entries()) {
    const picture = dataUrl(await skinPicture(i + 1));
    ids.push((await before.call('skinAddFile', [picture, `${name}.png`, 'classic'])).id);
  }
  await before.endSession();
  const launcher = await startLauncher({
    page: true,
    appData: before.appData,
    environment: deployedEnvironment(services),
  });
  const page = await bootedPage(launcher);
  return { launcher, page, ids };
}

/** The library's changes that the page sent, in order. */
const changesSent = (page) =>
  page.evaluate(() =>
    window.__calls
      .filter(([method]) => ['skinEquip', 'skinRename', 'skinRemove'].includes(method))
      .map(([method, [id, more]]) => [method, id, more ?? null]),
  );

// Knight's equip is held at the core while the player does the next step; the step goes after it and stands.
const afterEquipRounds = [
  {
    what: 'an equip of another skin',
    step: (page, rogue) => page.locator(`[data-sl-equip="${rogue}"]`).click(),
    sent: (rogue) => ['skinEquip', rogue, 'classic'],
    stands: async (page, view, rogue) => {
      expect(view.pending).toEqual({ id: rogue, variant: 'classic' });
      await expect(page.locator(`[data-sl-card="${rogue}"] .sl-chip`)).toHaveText('Next start');
    },
  },
  {
    what: 'a rename',
    step: async (page, rogue) => {
      await page.locator(`[data-sl-rename="${rogue}"]`).click();
      await page.locator('#slRename').fill('Night');
      await page.locator('#slRename').press('Enter');
      // The dialog waits with the typed name.
      await expect(page.locator('#slRenameSave')).toHaveAttribute('aria-busy', 'true');
      await expect(page.locator('#slRename')).toHaveValue('Night');
    },
    sent: (rogue) => ['skinRename', rogue, 'Night'],
    stands: async (page, view, rogue) => {
      expect(view.items.find((entry) => entry.id === rogue)?.name).toBe('Night');
      await expect(page.locator(`[data-sl-card="${rogue}"] .sl-name`)).toHaveText('Night');
      await expect(page.locator('.modal')).toHaveCount(0);
    },
  },
  {
    what: 'a removal',
    step: async (page, rogue) => {
      await page.locator(`[data-sl-remove="${rogue}"]`).click();
      await page.locator('#slRemoveYes').click();
    },
    sent: (rogue) => ['skinRemove', rogue, null],
    stands: async (page, view, rogue) => {
      expect(view.items.map((entry) => entry.id)).not.toContain(rogue);
      await expect(page.locator(`[data-sl-card="${rogue}"]`)).toHaveCount(0);
      await expect(page.locator('body > .toast')).toHaveText('Skin removed');
    },
  },
];
for (const { what, step, sent, stands } of afterEquipRounds) {
  test(`in the Skins view, ${what} pressed while an equip is on its way goes after it and stands`, async ({
    startLauncher,
  }) => {
    const { launcher, page, ids } = await signedInSkinPage(startLauncher, ['Knight', 'Rogue']);
    const [knight, rogue] = ids;
    const { answer, release, calls } = await standIn(page);
    await answer({ skinEquip: 'hold' });
    await openSkins(page);
    const knightsEquip = page.locator(`[data-sl-equip="${knight}"]`);
    await knightsEquip.click();
    await knightsEquip.click();
    await expect.poll(() => changesSent(page)).toEqual([['skinEquip', knight, 'classic']]);
    await answer({ skinEquip: undefined });
    await step(page, rogue);
    // The core gets the held equip now, by the test's own request, and answers it.
    const equipKnight = ['skinEquip', knight, 'classic'];
    const [held] = await calls('skinEquip');
    await release('skinEquip', await launcher.call('skinEquip', held));
    await expect.poll(() => changesSent(page)).toEqual([equipKnight, equipKnight, sent(rogue)]);
    await expect(page.locator('.sl-card[aria-busy], .sl-card [aria-busy]')).toHaveCount(0);
    await stands(page, await launcher.call('skinLibrary', [false]), rogue);
  });
}
test('the skin changer removes a saved skin once per press, and a refusal shows the core error and claims nothing', async ({
  startLauncher,
}) => {
  const { launcher, page } = await skinPage(startLauncher);
  await launcher.call('saveSkin', [PROFILE.id, 'Kestrel']);
  const { answer, release, calls } = await standIn(page);
  await answer({ clearSkin: 'hold' });
  await page.evaluate(() => window.go('skinchanger'));
  const row = page.locator('#skinClearRow');
  await expect(row).toContainText('Kestrel');
  await row.locator('#skinClear').click();
  await row.locator('#skinClear').click();
  await expect(row.locator('#skinClear')).toHaveAttribute('aria-busy', 'true');
  expect(await calls('clearSkin')).toEqual([[PROFILE.id]]);

  const refused = 'the saved skin is in use by a running game';
  await release('clearSkin', null, { error: refused });
  await expect(page.locator('body > .toast.error')).toHaveText(refused);
  await expect(row).toContainText('Kestrel');
  await expect(row.locator('#skinClear')).not.toHaveAttribute('aria-busy');
  expect(await launcher.call('skinStatus', [PROFILE.id])).toEqual({ player: 'Kestrel' });
});

// The view asks for Ada's things and the player switches to Bo before the reply comes: Ada's reply fills nothing,
// and the view asks again for Bo.
const ADA = { name: 'AdaBuilds', uuid: '2f9c7a41b3e04d0f8a66c1d25e7b9f03' };
const BO = { name: 'BoMines', uuid: '7d1e0b95c4a84f6e9b23d8a0f1c5e742' };
const switchRounds = [
  {
    view: 'Skins',
    method: 'skinLibrary',
    ask: (launcher) => launcher.call('skinLibrary', [true]),
    // The library keeps the skins of both; the one worn is the account's.
    shows: (page) => expect(page.locator('.sl-card:has(.sl-chip.current) .sl-name')).toHaveText(`${BO.name} (account)`),
  },
  {
    view: 'Capes',
    method: 'mcCapes',
    ask: (launcher) => launcher.call('mcCapes'),
    shows: (page) => expect(page.locator('.wd-tiles .sl-name')).toHaveText(['No cape', 'Vanilla']),
  },
];
const wornBy = async (email, seed, cape) => {
  const skin = `http://textures.minecraft.net/texture/${seed}`;
  services.microsoft.dress(email, {
    skins: [{ id: `s${seed}`, state: 'ACTIVE', url: skin, variant: 'CLASSIC' }],
    capes: [{ id: cape, state: 'INACTIVE', url: `http://textures.minecraft.net/texture/${cape}`, alias: cape }],
  });
  services.microsoft.textures.set(skin.replace('http:', 'https:'), await skinPicture(seed));
};
// The Cosmetics view lists the account's Minecraft capes beside the community's: the first read of the wardrobe is
// the one held.
test('the Minecraft capes of the Cosmetics view asked for the account before a switch show nowhere, and are asked again', async ({
  startLauncher,
}) => {
  await wornBy('ada@example.test', 11, 'Migrator');
  await wornBy('bo@example.test', 12, 'Vanilla');
  const { launcher, page } = await signedInSkinPage(startLauncher, [], ['bo@example.test', 'ada@example.test']);
  const adas = await launcher.call('mcCapes');
  const { answer, release, calls } = await standIn(page);
  await answer({ mcCapes: 'hold' });
  await page.evaluate(() => window.go('wardrobe'));
  await expect.poll(() => calls('mcCapes')).toHaveLength(1);
  await answer({ mcCapes: undefined });

  await page.locator('.account-pick #accHead').click();
  await page.locator(`.account-menu-panel [data-account="${BO.uuid}"]`).click();
  await expect(page.locator('#accName')).toHaveText(BO.name);
  await release('mcCapes', adas);
  await expect.poll(async () => (await calls('mcCapes')).length).toBeGreaterThan(1);
  await expect(page.locator('.wd-tiles .sl-name', { hasText: 'Vanilla' })).toHaveCount(1);
  await expect(page.locator('.wd-tiles .sl-name', { hasText: 'Migrator' })).toHaveCount(0);
});

for (const { view, method, ask, shows } of switchRounds) {
  test(`a reply of the ${view} view asked for the account before a switch fills nothing, and the view asks again`, async ({
    startLauncher,
  }) => {
    await wornBy('ada@example.test', 11, 'Migrator');
    await wornBy('bo@example.test', 12, 'Vanilla');
    const { launcher, page } = await signedInSkinPage(startLauncher, [], ['bo@example.test', 'ada@example.test']);
    const adas = await ask(launcher);
    const { answer, release, calls } = await standIn(page);
    // The cosmetics ask for the capes too as the wardrobe opens; the view's own ask is the one held.
    await page.evaluate(() => window.go('wardrobe'));
    await expect.poll(async () => (await calls('mcCapes')).length).toBeGreaterThan(0);
    await answer({ [method]: 'hold' });
    const asked = (await calls(method)).length;
    await page.locator(`#page-wardrobe .group-tabs [data-tab="wardrobe#${view.toLowerCase()}"]`).click();
    await expect.poll(() => calls(method)).toHaveLength(asked + 1);
    await answer({ [method]: undefined });

    await page.locator('.account-pick #accHead').click();
    await page.locator(`.account-menu-panel [data-account="${BO.uuid}"]`).click();
    await expect(page.locator('#accName')).toHaveText(BO.name);
    await release(method, adas);
    // The Cosmetics view asks for the new account's capes as well.
    await expect.poll(async () => (await calls(method)).length).toBeGreaterThanOrEqual(asked + 2);
    await shows(page);
  });
}

// The page learns of the sign-in from the `login` event and the snapshot that follows, as in the test above.
test('a library sync asked while signed out fills nothing once the player has signed in, and the view asks again', async ({
  startLauncher,
}) => {
  const { launcher, page } = await skinPage(startLauncher);
  const signedOut = await launcher.call('skinLibrary', [true]);
  const { answer, release, calls, send } = await standIn(page);
  const library = { loggedIn: true, account: ADA.name, current: '', pending: null, items: [] };
  await answer({ skinLibrary: 'hold' });
  await openSkins(page);
  await expect.poll(() => calls('skinLibrary')).toHaveLength(1);

  await answer({
    state: { data: { ...(await launcher.call('state')), account: ADA } },
    skinStatus: { data: { player: ADA.name } },
    skinLibrary: { data: library },
  });
  await send('login', { ok: true, ...ADA });
  await expect(page.locator('#accName')).toHaveText(ADA.name);
  await release('skinLibrary', signedOut);
  await expect.poll(() => calls('skinLibrary')).toHaveLength(2);
  await expect(page.locator('.wd-tools .sl-warning')).toHaveCount(0);
});

// Kestrel's lookup is held at the services while Brindle is searched: Kestrel's late answer changes nothing.
const searchRounds = [
  { where: 'the Skins view', open: openSkins, field: '#slPlayer', found: '[data-sl-found] .sl-name' },
  {
    where: 'the skin changer',
    open: (page) => page.evaluate(() => window.go('skinchanger')),
    field: '#skinPlayer',
    found: '#skinResult .sc-who b',
  },
];
for (const { where, open, field, found } of searchRounds) {
  test(`in ${where}, a search answered after a newer one changes nothing`, async ({ startLauncher }) => {
    const { page } = await skinPage(startLauncher);
    await open(page);
    const held = services.fault('/users/profiles/minecraft/Kestrel', { stall: true, times: 1 });
    const input = page.locator(field);
    await input.fill('Kestrel');
    await input.press('Enter');
    await held.reached;
    await input.fill('Brindle');
    await input.press('Enter');
    await expect(page.locator(found)).toHaveText('Brindle');
    const kestrel = page.waitForResponse((response) => response.url().endsWith('/skin/Kestrel.json'));
    held.release();
    await kestrel;
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
    await expect(page.locator(found)).toHaveText('Brindle');
  });
}

test("the skin changer's Remove clears the profile that its row names while another profile's status loads", async ({
  startLauncher,
}) => {
  const { launcher, page } = await skinPage(startLauncher);
  const beta = (await launcher.call('createPack', ['Beta', '1.21.4', 'vanilla', false])).config.profiles.at(-1).id;
  await launcher.call('saveSkin', [PROFILE.id, 'Kestrel']);
  await page.evaluate(() => window.refreshState());
  const { answer, calls } = await standIn(page);
  await page.evaluate(() => window.go('skinchanger'));
  // The new pack is the selected one; the player picks Alpha, then Beta.
  await page.locator('#skinProfile').selectOption(PROFILE.id);
  const row = page.locator('#skinClearRow');
  await expect(row).toContainText('Saved for Alpha');
  await answer({ skinStatus: 'hold' });
  await page.locator('#skinProfile').selectOption(beta);
  await expect.poll(async () => (await calls('skinStatus')).at(-1)).toEqual([beta]);
  await row.locator('#skinClear').click();
  await expect.poll(() => calls('clearSkin')).toEqual([[PROFILE.id]]);
  await answer({ skinStatus: undefined });
  expect(await launcher.call('skinStatus', [PROFILE.id])).toEqual({ player: '' });
});
