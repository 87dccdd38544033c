import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { withGame } from './kit/game.js';
import { bootedPage, standIn } from './kit/page.js';

// The home scene in Chromium against the real core, drawn from a game jar of our own pixel textures.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services.stop();
});

// The player's own choice of world and time, so that no draw of chance decides what a test's scene holds.
const FIXED_WORLD = `try { localStorage.setItem('mirn.sceneBiome', 'desert'); localStorage.setItem('mirn.sceneTime', 'day'); } catch {}`;

/** A launcher with the game whose scene shows the fixed world. */
const gameLauncher = async (startLauncher) =>
  startLauncher({ page: true, appData: await withGame(), environment: services.env, pageScript: FIXED_WORLD });

/** Waits for the scene to draw: its start is work alone (the bundle, the textures, the world, the shaders in
 * software GL), which no step of the scene's time hastens. */
const sceneStarts = (page) => expect(page.locator('canvas.b-scene.on')).toHaveCount(1, { timeout: 30_000 });

/** The booted page of a launcher with the game, once its scene draws. */
async function scenePage(startLauncher) {
  const page = await bootedPage(await gameLauncher(startLauncher));
  await sceneStarts(page);
  return page;
}

const frames = (page) => page.evaluate(() => window.__mirnScene.debug().info.render.frame);

/** Counts from now on every frame that the page asks for. */
const countAskedFrames = (page) =>
  page.evaluate(() => {
    const ask = window.requestAnimationFrame.bind(window);
    window.__askedFrames = 0;
    window.requestAnimationFrame = (callback) => {
      window.__askedFrames++;
      return ask(callback);
    };
  });

/** Waits for a whole second in which the page asks for no frame and the scene draws none. */
const comesToRest = (page, message) =>
  expect
    .poll(
      () =>
        page.evaluate(async () => {
          const seen = () => [window.__askedFrames, window.__mirnScene.debug().info.render.frame];
          const before = seen();
          await new Promise((resolve) => setTimeout(resolve, 1000));
          const after = seen();
          return [after[0] - before[0], after[1] - before[1]];
        }),
      { message, timeout: 8_000 },
    )
    .toEqual([0, 0]);

/** Waits for a state of the live scene while moving it on a quarter second at each look: a busy machine's few frames
 * would otherwise stretch the scene's own time. `query` names a method of the scene, or gives it with its arguments
 * and the key of its answer to compare. */
const sceneReaches = (page, query, state) =>
  expect
    .poll(
      () =>
        page.evaluate(([name, args = [], key]) => {
          const scene = window.__mirnScene;
          scene.step(15);
          const answer = scene[name](...args);
          return key ? answer?.[key] : answer;
        }, [query].flat()),
      { timeout: 30_000 },
    )
    .toBe(state);

test('the scene draws behind the home only, and a restart frees what the old one held', async ({ startLauncher }) => {
  const page = await scenePage(startLauncher);
  await expect.poll(() => frames(page)).toBeGreaterThan(2);
  expect(await page.evaluate(() => document.body.classList.contains('bstatic'))).toBe(false);
  // The scene has its own player, so the hero's stays away.
  await expect(page.locator('#ohSkin')).toHaveCount(0);

  await page.evaluate(() => window.go('profiles'));
  const away = await frames(page);
  await page.waitForTimeout(400);
  expect(await frames(page)).toBe(away);
  await page.evaluate(() => window.go('home'));
  await expect.poll(() => frames(page)).toBeGreaterThan(away);

  await expect.poll(() => page.evaluate(() => window.SCENE_ART.length)).toBe(4);
  const memory = await page.evaluate(async () => {
    const old = window.__mirnScene;
    const before = { ...old.debug().info.memory };
    window.MirnScene.restart();
    await new Promise((resolve) => setTimeout(resolve, 50));
    return { before, after: { ...old.debug().info.memory } };
  });
  expect(memory.before.geometries).toBeGreaterThan(5);
  expect(memory.before.textures).toBeGreaterThan(5);
  expect(memory.after).toEqual({ geometries: 0, textures: 0 });
  await expect(page.locator('canvas.b-scene.on')).toHaveCount(1);
});

test('a paused scene asks for no frames, and whatever ends the pause makes it draw again', async ({
  startLauncher,
}) => {
  const page = await scenePage(startLauncher);
  await expect.poll(() => frames(page)).toBeGreaterThan(2);
  await countAskedFrames(page);
  const setHidden = (hidden) =>
    page.evaluate((on) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => on });
      Object.defineProperty(document, 'visibilityState', {
        configurable: true,
        get: () => (on ? 'hidden' : 'visible'),
      });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
  const powerSave = (saving) =>
    page.evaluate((on) => window.__launcherEvent({ type: 'powerSave', data: { saving: on } }), saving);
  const pauses = [
    ['the Mods page', () => page.evaluate(() => window.go('mods')), () => page.evaluate(() => window.go('home'))],
    ['a hidden window', () => setHidden(true), () => setHidden(false)],
    ['power saving', () => powerSave(true), () => powerSave(false)],
  ];
  for (const [name, pause, wake] of pauses) {
    await pause();
    await comesToRest(page, `at rest behind ${name}`);
    const still = await frames(page);
    await wake();
    await expect.poll(() => frames(page), { message: `drawing after ${name}` }).toBeGreaterThan(still + 2);
  }
});

/** The booted page that replaces the one whose process ended. */
async function afterFailure(launcher) {
  const old = await launcher.document();
  await launcher.send({ window: 'main', pageFailed: 'ended' });
  await expect.poll(() => launcher.documents.main && launcher.documents.main !== old).toBe(true);
  return bootedPage(launcher);
}

const savedPage = (launcher) => {
  try {
    return JSON.parse(readFileSync(join(launcher.appData, '.quarlix-launcher', 'ui-state.json'), 'utf8'))['mirn.page'];
  } catch {
    return undefined;
  }
};

// Counts the canvases that get a WebGL context, in the document or not.
const COUNT_WEBGL = `(() => {
  const given = new WeakSet();
  window.__webglCanvases = 0;
  for (const kind of [globalThis.HTMLCanvasElement, globalThis.OffscreenCanvas]) {
    const own = kind?.prototype.getContext;
    if (!own) continue;
    kind.prototype.getContext = function (type, ...rest) {
      const context = own.call(this, type, ...rest);
      if (context && String(type).includes('webgl') && !given.has(this)) {
        given.add(this);
        window.__webglCanvases++;
      }
      return context;
    };
  }
})();`;

/** A page launcher with a game jar whose page counts the WebGL contexts that it is given. */
const countingWebgl = async (startLauncher) =>
  startLauncher({ page: true, appData: await withGame(), environment: services.env, pageScript: COUNT_WEBGL });

test('a page whose process ended draws no more WebGL and comes back where the player was, in its own frame', async ({
  startLauncher,
}) => {
  const launcher = await countingWebgl(startLauncher);
  const first = await bootedPage(launcher);
  await expect(first.locator('canvas.b-scene.on')).toHaveCount(1);
  expect(await first.evaluate(() => window.__webglCanvases)).toBeGreaterThan(0);

  // Ended while the scene draws: the home, the wardrobe and the shop go on as on a computer without WebGL.
  let page = await afterFailure(launcher);
  expect(await page.evaluate(() => window.currentPage)).toBe('home');
  await expect(page.locator('body.bstatic')).toHaveCount(1);
  await expect(page.locator('canvas.b-scene')).toHaveCount(0);
  await page.evaluate(() => window.go('wardrobe'));
  await expect(page.locator('#wdStage.unsupported')).toHaveCount(1);
  await page.evaluate(() => window.go('shop'));
  const made = await page.evaluate(async () => {
    const stage = await window.SkinStage.create(document.querySelector('#page-shop > .page-body'));
    return [stage, window.SkinStage.supported];
  });
  expect(made).toEqual([null, false]);
  await page.evaluate(() => window.go('home'));
  await expect(page.locator('#ohSkin')).toHaveCount(0);
  // Each visit of the wardrobe says why its preview box is empty.
  await page.evaluate(() => window.go('wardrobe'));
  await expect(page.locator('#wdStage.unsupported')).toHaveText('3D preview unavailable');
  await page.evaluate(() => window.go('home'));
  expect(await page.evaluate(() => window.__webglCanvases)).toBe(0);

  // A minute on, ended on the settings, which a start page never is: back there, and the home still stays still.
  await launcher.advanceClock(61_000);
  await page.evaluate(() => window.go('settings'));
  await expect.poll(() => savedPage(launcher)).toBe('settings');
  page = await afterFailure(launcher);
  expect(await page.evaluate(() => window.currentPage)).toBe('settings');
  await page.evaluate(() => window.go('home'));
  await expect(page.locator('body.bstatic')).toHaveCount(1);
  await expect(page.locator('canvas.b-scene')).toHaveCount(0);

  // A page that shows what only the lost page held comes back as the page it is reached from; a name that is no
  // page comes back as Home, with its loader run.
  const cases = [
    ['pack', () => page.evaluate(() => window.editPack('quarlix')), 'profiles'],
    [
      'article',
      async () => {
        await page.evaluate(() => window.go('community'));
        await page.locator('#page-community [data-post]').first().click();
      },
      'community',
    ],
    ['nowhere', () => page.evaluate(() => localStorage.setItem('mirn.page', 'nowhere')), 'home'],
  ];
  for (const [stored, open, back] of cases) {
    await launcher.advanceClock(61_000);
    await open();
    await expect.poll(() => savedPage(launcher), { message: `${stored} stored` }).toBe(stored);
    page = await afterFailure(launcher);
    await expect
      .poll(() => page.evaluate(() => [window.currentPage, localStorage.getItem('mirn.page')]), {
        message: `after ${stored}`,
      })
      .toEqual([back, back]);
  }
  expect(await page.evaluate(() => window.__webglCanvases)).toBe(0);

  const lines = launcher.driver.connections[0].lines;
  expect(lines.filter((line) => 'nativeFrame' in line || 'errorBox' in line)).toEqual([]);
  expect(await page.evaluate(() => [window.S.customFrame, document.body.classList.contains('system-frame')])).toEqual([
    true,
    false,
  ]);
});

test('a page without a snapshot makes no WebGL context, and its first snapshot starts the scene and the stages', async ({
  startLauncher,
}) => {
  const launcher = await countingWebgl(startLauncher);
  const page = await bootedPage(launcher);
  const { answer, calls } = await standIn(page, { beforeLoad: true, replies: { state: [{ error: 'not now' }] } });
  await page.reload();
  await page.locator('#bootScreen.hidden').waitFor({ state: 'attached' });
  expect(await calls('state')).toHaveLength(1);
  expect(await page.evaluate(() => window.S)).toBe(null);

  // Whether this page is one loaded again after a failure is not known yet: everything that asks hears no.
  await page.evaluate(() => window.go('wardrobe'));
  await expect(page.locator('#wdStage.unsupported')).toHaveCount(1);
  const made = await page.evaluate(async () => [
    await window.SkinStage.create(document.createElement('div')),
    window.SkinStage.supported,
  ]);
  expect(made).toEqual([null, false]);
  // The setups guess the tier without reading the adapter; the dialog closes at once.
  await page.evaluate(async () => (await window.Setups.open('tier'))());
  expect(await page.evaluate(() => window.__webglCanvases)).toBe(0);

  await answer({ state: undefined });
  await page.evaluate(() => window.refreshState());
  await expect(page.locator('#wdStage canvas')).toHaveCount(1);
  await expect(page.locator('#wdStage.unsupported')).toHaveCount(0);
  await page.evaluate(() => window.go('home'));
  await expect(page.locator('canvas.b-scene.on')).toHaveCount(1);
  await expect(page.locator('body.bstatic')).toHaveCount(0);
});

// A computer with WebGL 1 alone, whose every context is kept for the test to look at.
const WEBGL1_ONLY = `(() => {
  window.__contexts = [];
  const own = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    if (type === 'webgl2') return null;
    const context = own.call(this, type, ...rest);
    if (context && String(type).includes('webgl')) window.__contexts.push(context);
    return context;
  };
})();`;

test('without WebGL 2 the setups still name the adapter through WebGL 1, and keep no context', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true, environment: services.env, pageScript: WEBGL1_ONLY });
  const page = await bootedPage(launcher);
  await page.evaluate(() => window.Setups.open('tier'));
  const pc = page.locator('.modal .su p.muted').first();
  await expect(pc).toContainText(' threads ');
  expect(await pc.textContent()).not.toContain('Graphics unknown');
  expect(await page.evaluate(() => window.__contexts.map((context) => context.isContextLost()))).toEqual([true]);
});

test('game modes get pictures from the item textures, two items as one picture, and only known modes', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true, appData: await withGame(), environment: services.env });
  const page = await bootedPage(launcher);
  expect(await page.evaluate(() => window.MirnItems.ready)).toBe(true);
  await page.evaluate(() => {
    for (const mode of ['NethPot', 'Mace', 'mace', 'Nothing']) {
      const el = document.createElement('span');
      el.dataset.item = mode;
      el.textContent = 'icon';
      document.body.append(el);
    }
  });
  await expect(page.locator('[data-item="NethPot"].dn-item img')).toHaveCount(1);
  await expect(page.locator('[data-item="Mace"][data-painted="1"] img')).toHaveCount(1);
  await expect(page.locator('[data-item="mace"]')).toHaveText('icon');
  await expect(page.locator('[data-item="Nothing"]')).toHaveText('icon');
  // The potion's second item sits in a black corner of the chestplate's picture.
  const corner = await page.evaluate(async () => {
    const picture = new Image();
    picture.src = window.MirnItems.url('NethPot');
    await picture.decode();
    const g = Object.assign(document.createElement('canvas'), { width: 64, height: 64 }).getContext('2d');
    g.drawImage(picture, 0, 0);
    return [...g.getImageData(32, 32, 1, 1).data];
  });
  expect(corner).toEqual([0, 0, 0, 255]);
});

test('without a game jar the home shows still and at once', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true, environment: services.env });
  const page = await bootedPage(launcher);
  await expect(page.locator('body.bstatic.bdusk')).toHaveCount(1);
  await expect(page.locator('canvas.b-scene')).toHaveCount(0);
  expect(await launcher.call('sceneTextures')).toBe(null);
  expect(await page.evaluate(() => window.MirnItems.ready)).toBe(false);
});

test('a still home has the player in the hero: it greets by the hour, plays emotes on a click and cheers on Play', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true, environment: services.env });
  const page = await bootedPage(launcher);
  const bubble = page.locator('#heroBubble');
  await expect(page.locator('#ohSkin canvas')).toHaveCount(1);
  // Nobody is signed in, so the player is called "Player".
  await expect(bubble).toHaveText(
    /^(Still up, Player\?|Good morning, Player!|Hey Player!|Good evening, Player!|Late session, Player\?)$/,
  );

  const said = new Set(['Hey!', 'Hi!', 'Servus!', 'Yeah!', "Let's go!", '♪ ♫', 'Party!', '*dab*', 'Strong!', 'GG EZ']);
  for (const text of ['o7', 'Yep!', 'Floss!', 'HYPE!']) said.add(text);
  await page.locator('#ohSkin').click();
  await expect(bubble).toBeVisible();
  expect(said.has(await bubble.textContent())).toBe(true);

  // A start that fails at once still had its cheer.
  await page.evaluate(() => {
    const real = window.rpc;
    window.rpc = (method, args) => (method === 'launch' ? Promise.reject(new Error('not now')) : real(method, args));
  });
  await page.locator('#heroActions [data-launch]').click();
  await expect(bubble).toHaveText('Have fun!');

  await page.evaluate(() => window.Theme.apply({ ...window.Theme.current, hero3d: false }));
  await expect(page.locator('#ohSkin')).toHaveCount(0);
});

test('the two fighters duel in the scene, bout after bout, with their kits drawn', async ({ startLauncher }, info) => {
  const page = await scenePage(startLauncher);
  const shots = await page.evaluate(() => {
    const scene = window.__mirnScene;
    scene.stop();
    const { duel } = scene.debug();
    const kits = new Set([duel.kit]);
    const urls = [];
    const start = duel.fighters.map((f) => [f.x, f.z]);
    for (let n = 0; n < 40 && kits.size < 4; n++) {
      scene.step(60);
      kits.add(duel.kit);
      const [a, b] = duel.fighters;
      const [x, z] = [(a.x + b.x) / 2, (a.z + b.z) / 2];
      if (n % 6 === 2) urls.push(...scene.snapshot([{ pos: [x + 1.5, 2.6, z + 5.5], look: [x, 1.1, z] }]));
    }
    const moved = duel.fighters.some((f, i) => Math.hypot(f.x - start[i][0], f.z - start[i][1]) > 0.1);
    return { kits: [...kits], urls, moved, placed: scene.debug().scene.children.length };
  });
  expect(shots.moved).toBe(true);
  expect(shots.kits.length).toBeGreaterThanOrEqual(2);
  shots.urls.forEach((url, i) => {
    writeFileSync(info.outputPath(`duel-${i}.jpg`), Buffer.from(url.split(',')[1], 'base64'));
  });
  expect(shots.urls.length).toBeGreaterThan(2);

  // A crystal, anchor or cart move lifts the hero camera over the fighters, and it comes back down after.
  const heights = await page.evaluate(() => {
    const scene = window.__mirnScene;
    const { duel, camera } = scene.debug();
    // The bouts above may have ended with the camera still up: the base is taken once it has come down.
    let calm = 0;
    for (let n = 0; n < 800 && calm < 4; n++) {
      scene.step(30);
      calm = duel.view ? 0 : calm + 1;
    }
    const base = camera.position.y;
    for (let n = 0; n < 800 && !duel.view; n++) scene.step(30);
    const found = !!duel.view;
    scene.step(40);
    const spot = duel.view ?? duel.fighters[0];
    const [close] = scene.snapshot([{ pos: [spot.x + 2.5, 2.4, spot.z + 3.5], look: [spot.x, 0.8, spot.z] }]);
    scene.step(60);
    return { base, found, high: camera.position.y, close };
  });
  expect(heights.found).toBe(true);
  expect(heights.high).toBeGreaterThan(heights.base + 3);
  await page.screenshot({ path: info.outputPath('overhead.png') });
  writeFileSync(info.outputPath('move.jpg'), Buffer.from(heights.close.split(',')[1], 'base64'));
  const after = await page.evaluate(() => {
    const scene = window.__mirnScene;
    const { duel, camera } = scene.debug();
    // Back down once no move has wanted the view for two seconds.
    let calm = 0;
    for (let n = 0; n < 800 && calm < 4; n++) {
      scene.step(30);
      calm = duel.view ? 0 : calm + 1;
    }
    return camera.position.y;
  });
  expect(after).toBeLessThan(heights.high - 3);
  await page.screenshot({ path: info.outputPath('hero.png') });
});

test('the own figure is picked up, dragged, dropped and walks back; the sign blocks it; friends come when called', async ({
  startLauncher,
}, info) => {
  const page = await scenePage(startLauncher);
  await page.evaluate(() => window.__mirnScene.stop());

  // The pointer grabs the figure where the scene draws it and drags it up and aside.
  const box = await page.locator('#ohHero').boundingBox();
  const at = await page.evaluate(() => {
    const { camera, self } = window.__mirnScene.debug();
    const p = camera.position
      .clone()
      .set(self.x, self.y + 1, self.z)
      .project(camera);
    return { x: (p.x + 1) / 2, y: (1 - p.y) / 2 };
  });
  const [px, py] = [box.x + at.x * box.width, box.y + at.y * box.height];
  await page.mouse.move(px, py);
  await expect(page.locator('#ohHero.b-grab')).toHaveCount(1);
  await page.mouse.down();
  await expect(page.locator('#ohHero.b-grabbing')).toHaveCount(1);
  for (let n = 1; n <= 8; n++) await page.mouse.move(px + 14 * n, py - 12 * n);
  const held = await page.evaluate(() => {
    const scene = window.__mirnScene;
    scene.step(10);
    const { self, world } = scene.debug();
    return { mode: scene.selfMode(), lift: self.y - (world.height(self.x, self.z) + 1) };
  });
  expect(held.mode).toBe('drag');
  expect(held.lift).toBeGreaterThan(0.4);
  await page.screenshot({ path: info.outputPath('held.png') });
  await page.mouse.up();
  const modes = await page.evaluate(() => {
    const scene = window.__mirnScene;
    const seen = [scene.selfMode()];
    for (let n = 0; n < 90; n++) {
      scene.step(6);
      if (seen.at(-1) !== scene.selfMode()) seen.push(scene.selfMode());
    }
    return seen;
  });
  expect(modes).toEqual(['drop', 'return', 'home']);

  // While the sign stands the figure cannot be taken; the camera comes to read it.
  const signed = await page.evaluate(
    ({ x, y }) => {
      const scene = window.__mirnScene;
      const from = scene.debug().camera.position.clone();
      scene.launch(["You're", 'launching!', 'Have fun,', 'Tester']);
      scene.step(200);
      const moved = scene.debug().camera.position.distanceTo(from);
      const blocked = { pick: scene.pickSelf(x, y), grab: scene.grabSelf(x, y) };
      const shown = scene.debug().sign.shown;
      const [still] = scene.snapshot([{ pos: [from.x, from.y, from.z], look: [-0.6, 1.5, 0] }]);
      return { moved, blocked, shown, still };
    },
    { x: at.x * 2 - 1, y: 1 - at.y * 2 },
  );
  expect(signed.blocked).toEqual({ pick: false, grab: false });
  expect(signed.moved).toBeGreaterThan(1);
  expect(signed.shown).toBe(31);
  await page.screenshot({ path: info.outputPath('sign.png') });
  const after = await page.evaluate(() => {
    const scene = window.__mirnScene;
    scene.resetLaunch();
    scene.step(1);
    return { sign: scene.debug().sign, mode: scene.selfMode() };
  });
  expect(after).toEqual({ sign: null, mode: 'home' });

  // Friends without skins of their own stand in the default one; a called one runs up and waves. The page hands the
  // scene its chat's friends on its own, after each chat sync and every 20 s, and the last list wins: so the chat
  // gives these friends from the moment they are handed over, and a refresh of the page's, here one that comes while
  // their skins load, asks for the same list and supersedes nothing.
  let releaseSkin;
  const skinHeld = new Promise((resolve) => {
    releaseSkin = resolve;
  });
  await page.route('**/skin/Nia.png', async (route) => {
    await skinHeld;
    await route.continue();
  });
  await page.evaluate(() => {
    const chat = [
      { name: 'Nia', online: true, server: 'play.quarlix.net' },
      { name: 'Oskar', online: true },
      { name: 'Pim', online: false },
    ];
    window.Chat.friends = () => chat;
    const list = ['Nia', 'Oskar', 'Pim'].map((name, i) => ({
      name,
      skin: `skin/${name}.png`,
      status: ['ingame', 'online', 'offline'][i],
    }));
    const scene = window.__mirnScene;
    window.__friendList = list;
    window.__built = scene.setFriends(list);
    const set = scene.setFriends;
    window.__pageSets = 0;
    scene.setFriends = (next) => {
      window.__pageSets++;
      return set(next);
    };
    window.__launcherEvent({ type: 'chatSync', data: { friends: chat } });
  });
  await page.waitForFunction(() => window.__pageSets > 0);
  releaseSkin();
  const friends = await page.evaluate(async () => {
    const scene = window.__mirnScene;
    const list = window.__friendList;
    const built = await window.__built;
    const again = await scene.setFriends(list.map((f) => ({ ...f })));
    scene.step(30);
    const spot = scene.friendScreen(1, 1);
    const picked = scene.pickFriend(spot.x * 2 - 1, 1 - spot.y * 2);
    const playing = scene.debug().friends.map((f) => f.state);
    scene.focusFriend(1);
    const states = [];
    for (let n = 0; n < 200 && scene.friendScreen(1).state !== 'here'; n++) scene.step(3);
    states.push(scene.friendScreen(1).state);
    scene.step(20);
    const waving = scene.debug().friends[1].figure.pose;
    return {
      built,
      again,
      picked,
      playing,
      states,
      waving,
      focus: scene.friendFocus(),
      index: scene.friendIndex('Pim'),
    };
  });
  expect(friends).toMatchObject({
    built: true,
    again: false,
    picked: 1,
    states: ['here'],
    waving: 'wave',
    focus: 1,
    index: 2,
  });
  expect(friends.playing).toEqual(['game', 'game', 'idle']);
  await page.screenshot({ path: info.outputPath('friend.png') });
  const back = await page.evaluate(() => {
    const scene = window.__mirnScene;
    scene.releaseFriend();
    for (let n = 0; n < 100 && scene.friendFocus() >= 0; n++) scene.step(6);
    return scene.friendFocus();
  });
  expect(back).toBe(-1);
  writeFileSync(info.outputPath('sign.jpg'), Buffer.from(signed.still.split(',')[1], 'base64'));
});

test('in the advent the calendar opens and the day gift waits in its house and spot, found once', async ({
  startLauncher,
}, info) => {
  const page = await scenePage(startLauncher);
  const seen = await page.evaluate(async () => {
    window.__mirnScene.stop();
    const canvas = document.createElement('canvas');
    Object.assign(canvas.style, { position: 'fixed', inset: '0', width: '960px', height: '540px', zIndex: 99 });
    document.body.append(canvas);
    const scene = await window.MCScene.createScene(canvas, {
      tex: '',
      mode: 'hero',
      manual: true,
      biome: 'desert',
      time: 'day',
      event: 'advent',
      day: 8,
      eventState: { opened: [3, 5] },
      waveSkin: 'steve.png',
      waveDist: 5,
      waveSide: -0.45,
      waveTurn: 0.3,
      heroDist: 1.25,
      heroLift: 0.35,
      calAt: [-2.8, 6.4],
    });
    window.__advent = scene;
    const seconds = (s) => scene.step(Math.round(s * 60));
    scene.step(1);
    const out = { gift: [scene.giftHouse(), scene.giftSpot()] };
    scene.launch();
    out.blocked = { open: scene.openEvent(), enter: scene.enterHouse(0) };
    scene.resetLaunch();
    out.opened = scene.openEvent();
    seconds(0.5);
    out.early = scene.eventOpen();
    seconds(3);
    out.open = scene.eventOpen();
    out.visiting = scene.selfMode();
    out.calendar = scene.snapshot([{ pos: scene.debug().camera.position.toArray(), look: [-2.8, 1.8, 6.4] }])[0];
    scene.closeEvent({ opened: [3, 5, 8] });
    seconds(4);
    out.afterClose = scene.selfMode();

    out.village = [scene.showVillage(true)];
    seconds(1);
    out.village.push(scene.villageState());
    seconds(1.1);
    out.village.push(scene.villageState());
    const door = scene.houseScreen(1);
    out.picked = scene.pickHouse(door.x * 2 - 1, 1 - door.y * 2);
    scene.enterHouse(0);
    seconds(1);
    out.states = [scene.houseState()];
    seconds(1.5);
    out.states.push(scene.houseState());
    out.search = [scene.searchSpot(1)];
    const spot = scene.spotScreen(3);
    out.spot = { kind: spot.kind, picked: scene.pickSpot(spot.x * 2 - 1, 1 - spot.y * 2) };
    scene.exitHouse();
    seconds(2.5);
    out.states.push(scene.houseState());
    scene.enterHouse(2);
    seconds(2.5);
    out.search.push(scene.searchSpot(0), scene.searchSpot(0));
    seconds(1.8);
    out.inside = scene.snapshot([{ pos: scene.debug().camera.position.toArray(), look: [0, 0, 0] }])[0];
    return out;
  });
  expect(seen).toMatchObject({
    gift: [2, 0],
    blocked: { open: false, enter: false },
    opened: true,
    early: false,
    open: true,
    visiting: 'visit',
    afterClose: 'home',
    village: [true, 'moving', 'open'],
    picked: 1,
    states: ['entering', 'inside', 'outside'],
    search: ['empty', 'found', 'taken'],
    spot: { kind: 'bed', picked: 3 },
  });
  await page.evaluate(() => window.__advent.step(1));
  await page.screenshot({ path: info.outputPath('gift.png') });
  writeFileSync(info.outputPath('calendar.jpg'), Buffer.from(seen.calendar.split(',')[1], 'base64'));
});

test('a friend in the scene shows a tooltip when hovered and a menu once it has run up', async ({
  startLauncher,
}, info) => {
  const page = await scenePage(startLauncher);
  await page.evaluate(() => {
    window.Chat.friends = () => [
      { name: 'Nia', online: true, server: 'play.quarlix.net' },
      { name: 'Oskar', online: true, server: 'Lobby' },
      { name: 'Pim', online: false },
    ];
    window.MirnScene.restart();
  });
  await sceneStarts(page);
  await expect.poll(() => page.evaluate(() => window.__mirnScene?.friendIndex?.('Pim') ?? -1)).toBe(2);
  const box = await page.locator('#ohHero').boundingBox();
  const spot = async () => {
    const at = await page.evaluate(() => {
      const scene = window.__mirnScene;
      const i = scene.friendIndex('Nia');
      scene.hoverFriend(-1);
      return scene.friendScreen(i, 1.2);
    });
    return [box.x + at.x * box.width, box.y + at.y * box.height];
  };
  await page.mouse.move(...(await spot()));
  await expect(page.locator('.b-ftip')).toHaveText('Nia · click');
  await page.mouse.click(...(await spot()));
  const menu = page.locator('.b-fmenu');
  // The menu opens once the friend has run up.
  const nia = await page.evaluate(() => window.__mirnScene.friendIndex('Nia'));
  await sceneReaches(page, ['friendScreen', [nia], 'state'], 'here');
  await expect(menu).toBeVisible();
  await expect(menu.locator('[data-fact]')).toHaveText(['×', 'Join Quarlix', 'Message', 'Invite', 'Duel', 'Profile']);
  await expect(menu).toContainText('Playing on Quarlix');
  await page.screenshot({ path: info.outputPath('menu.png') });
  await page.keyboard.press('Escape');
  await expect(menu).toBeHidden();
  await sceneReaches(page, 'friendFocus', -1);

  // Left without a move of the pointer, the tooltip stops following the friend (who may still walk back).
  await expect
    .poll(
      async () => {
        await page.evaluate(() => window.__mirnScene.step(15));
        await page.mouse.move(...(await spot()));
        return page.locator('.b-ftip').isVisible();
      },
      { timeout: 30_000 },
    )
    .toBe(true);
  await countAskedFrames(page);
  await page.evaluate(() => window.go('mods'));
  await comesToRest(page, 'at rest behind the Mods page');
  await expect(page.locator('.b-ftip')).toBeHidden();
});

test('the welcome block greets the player letter by letter and the ticker runs the news', async ({
  startLauncher,
}, info) => {
  const launcher = await startLauncher({ page: true, appData: await withGame(), environment: services.env });
  const page = await bootedPage(launcher);
  await expect(page.locator('.b-welcome .b-kicker')).toHaveText('Welcome back');
  await expect(page.locator('.b-welcome .b-name span')).toHaveText(['P', 'l', 'a', 'y', 'e', 'r']);
  const items = await launcher.call('news');
  expect(items.length).toBeGreaterThan(0);
  await expect(page.locator('.b-ticker')).toBeVisible();
  await expect(page.locator('.b-ticker')).toContainText(items[0].title);
  expect(await page.locator('.b-ticker-run > span').count()).toBeLessThanOrEqual(6);
  // The gift chip belongs to the first 24 days of December, while today's door is still shut.
  const now = new Date();
  const advent = now.getMonth() === 11 && now.getDate() <= 24;
  await expect(page.locator('.b-chips [data-chip="advent"]')).toHaveCount(advent ? 1 : 0);
  await page.screenshot({ path: info.outputPath('welcome.png') });
});

test('the ticker glides in and rests; a line too long for its strip reads through once more under the pointer', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true, environment: services.env });
  const page = await bootedPage(launcher);
  const strip = page.locator('.b-ticker');
  const line = page.locator('.b-ticker-run');
  await expect(line).toBeVisible();
  const moving = () =>
    page.evaluate(() =>
      document
        .getAnimations()
        .filter((animation) => animation.playState === 'running')
        .map((animation) => animation.animationName ?? animation.transitionProperty),
    );
  // Every moving frame has the whole window composited anew, so nothing on the home moves for ever.
  await expect.poll(moving, { timeout: 8_000 }).toEqual([]);
  const inside = async () => {
    const [outer, inner] = [await strip.boundingBox(), await line.boundingBox()];
    return [Math.round(inner.x - outer.x), Math.round(outer.x + outer.width - (inner.x + inner.width))];
  };
  const [left, right] = await inside();
  expect(left).toBeGreaterThanOrEqual(0);
  expect(right).toBeGreaterThanOrEqual(0);
  // A redraw that changes nothing keeps the nodes, so the window is not painted again.
  const kept = await page.evaluate(() => {
    const nodes = [document.querySelector('#homeNews > *'), document.querySelector('.b-kicker').firstChild];
    window.renderOneHome();
    document.dispatchEvent(new CustomEvent('newschange'));
    return nodes.map((node) => node?.isConnected);
  });
  expect(kept).toEqual([true, true]);

  // A strip narrower than the line: it rests at its left edge and reads through to its end and back, once.
  await strip.evaluate((element) => element.style.setProperty('right', '85%'));
  expect((await inside())[0]).toBe(0);
  await page.mouse.move(0, 0);
  await strip.hover();
  await expect(line).toHaveClass(/\bread\b/);
  const [iterations, over] = await line.evaluate((element) => [
    element.getAnimations()[0].effect.getComputedTiming().iterations,
    element.offsetWidth - element.parentElement.clientWidth,
  ]);
  expect(iterations).toBe(2);
  expect(await line.evaluate((element) => element.style.getPropertyValue('--ticker-over'))).toBe(`${-over}px`);
  await line.evaluate((element) => element.getAnimations()[0].finish());
  await expect(line).not.toHaveClass(/\bread\b/);
  // The hero's own lean towards the pointer eases out as well.
  await expect.poll(moving).toEqual([]);
  expect((await inside())[0]).toBe(0);

  // With less motion asked for, the line stays where it rests.
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.mouse.move(0, 0);
  await strip.hover();
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await expect(line).not.toHaveClass(/\bread\b/);
  await expect.poll(moving).toEqual([]);
});

test('the news column folds with its header button, and the fold is kept', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true, environment: services.env });
  const page = await bootedPage(launcher);
  const fold = page.locator('#page-home .oh-news .dv-fold');
  await expect(fold).toHaveCount(1);
  await expect(fold).toHaveAttribute('title', 'Hide news');
  await fold.click();
  await expect(page.locator('body.dv-news-min')).toHaveCount(1);
  await expect(page.locator('#homeNews')).toBeHidden();
  await expect(fold).toHaveText('+');
  expect(await page.evaluate(() => localStorage.getItem('mirn.newsMin'))).toBe('1');
  await page.evaluate(() => window.go('profiles'));
  await page.evaluate(() => window.go('home'));
  await expect(page.locator('#page-home .oh-news .dv-fold')).toHaveCount(1);
  await fold.click();
  await expect(page.locator('#homeNews')).toBeVisible();
  expect(await page.evaluate(() => localStorage.getItem('mirn.newsMin'))).toBe('0');
});

test('on 8 December the gift chip leads into the village, and the gift found there opens the day', async ({
  startLauncher,
}, info) => {
  const page = await bootedPage(await gameLauncher(startLauncher));
  await page.clock.setFixedTime(new Date(2026, 11, 8, 12));
  await page.reload();
  await page.locator('#bootScreen.hidden').waitFor({ state: 'attached' });
  await sceneStarts(page);
  const chip = page.locator('.b-chips [data-chip="advent"]');
  await expect(chip).toHaveText("Find today's advent gift");
  await expect(chip.locator('svg')).toHaveCount(1);
  await chip.click();
  await expect(page.locator('body.b-village')).toHaveCount(1);
  await expect(page.locator('.b-vbar .b-vtitle')).toHaveText('Advent · Day 8');
  await sceneReaches(page, 'villageState', 'open');

  const box = await page.locator('#ohHero').boundingBox();
  const door = await page.evaluate(() => window.__mirnScene.houseScreen(window.__mirnScene.giftHouse()));
  await page.mouse.move(box.x + door.x * box.width, box.y + door.y * box.height);
  await page.mouse.click(box.x + door.x * box.width, box.y + door.y * box.height);
  const house = await page.evaluate(() => window.__mirnScene.houseIndex());
  expect(house).toBe(await page.evaluate(() => window.__mirnScene.giftHouse()));
  await sceneReaches(page, 'houseState', 'inside');
  await expect(page.locator('.b-vbar [data-vil="back"]')).toHaveText('Leave house');
  const at = await page.evaluate(() => window.__mirnScene.spotScreen(window.__mirnScene.giftSpot()));
  await page.mouse.move(box.x + at.x * box.width, box.y + at.y * box.height);
  await expect(page.locator('.b-vtip')).toHaveText(/^Search the (chest|barrel|table|bed)$/);
  await page.mouse.click(box.x + at.x * box.width, box.y + at.y * box.height);
  await expect(page.locator('.b-gift')).toContainText('You found it! · Day 8');
  await expect(page.locator('.b-gift')).toContainText('Other worlds');
  await page.screenshot({ path: info.outputPath('found.png') });
  expect(await page.evaluate(() => localStorage.getItem('mirn.advent.2026'))).toBe('{"opened":[8]}');
  await page.locator('.b-gift [data-gift="home"]').click();
  await sceneReaches(page, 'villageState', 'closed');
  await expect(page.locator('body.b-village')).toHaveCount(0);
  await expect(chip).toHaveCount(0, { timeout: 8000 });
});

test('with the day already opened the calendar board opens the advent window, where earlier doors open', async ({
  startLauncher,
}) => {
  const page = await bootedPage(await gameLauncher(startLauncher));
  await page.clock.setFixedTime(new Date(2026, 11, 8, 12));
  await page.evaluate(() => localStorage.setItem('mirn.advent.2026', '{"opened":[8]}'));
  await page.reload();
  await page.locator('#bootScreen.hidden').waitFor({ state: 'attached' });
  await sceneStarts(page);
  await expect(page.locator('.b-welcome .b-name')).toHaveCount(1);
  await expect(page.locator('.b-chips [data-chip="advent"]')).toHaveCount(0);

  const box = await page.locator('#ohHero').boundingBox();
  const at = await page.evaluate(() => {
    const { camera, world } = window.__mirnScene.debug();
    const p = camera.position
      .clone()
      .set(-2.8, world.height(-2.8, 6.4) + 1.9, 6.4)
      .project(camera);
    return { x: (p.x + 1) / 2, y: (1 - p.y) / 2 };
  });
  await page.mouse.move(box.x + at.x * box.width, box.y + at.y * box.height);
  await expect(page.locator('#ohHero.b-evhover')).toHaveCount(1);
  await page.mouse.click(box.x + at.x * box.width, box.y + at.y * box.height);
  const advent = page.locator('.b-advent');
  // The window opens once the camera has come to the board.
  await sceneReaches(page, 'eventOpen', true);
  await expect(advent).toBeVisible();
  await expect(page.locator('body.b-village')).toHaveCount(0);
  await expect(advent.locator('header span')).toHaveText('Door 8 is ready');
  await expect(advent.locator('[data-door="8"]')).toHaveClass('b-door open today sel');
  await expect(advent.locator('[data-door="9"]')).toBeDisabled();
  await expect(advent.locator('.b-door-body')).toContainText('Other worlds');
  await advent.locator('[data-door="3"]').click();
  await advent.getByRole('button', { name: 'Open door 3' }).click();
  await expect(advent.locator('.b-door-body.pop')).toContainText('Setups');
  await expect(advent.locator('[data-door="3"]')).toHaveClass(/open/);
  expect(await page.evaluate(() => localStorage.getItem('mirn.advent.2026'))).toBe('{"opened":[8,3]}');
  await page.keyboard.press('Escape');
  await expect(advent).toBeHidden();
});
