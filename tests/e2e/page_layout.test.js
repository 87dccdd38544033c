import { randomBytes } from 'node:crypto';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { gameTextures } from '../services/game-textures/index.js';
import { startServices } from '../services/index.js';
import { jar } from '../services/kit/content.js';
import { expect, test } from './kit/fixtures.js';
import { freshFolder } from './kit/launcher.js';
import { bootedPage, standIn } from './kit/page.js';
import { deployedEnvironment, signIn } from './kit/stand_ins.js';

// The window's frame in Chromium against the real core: the play dock is a bar of its own above the status line,
// and the title bar's navigation keeps its labels, and its places, at the default size.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services.stop();
});

const DOCKED = ['profiles', 'mods', 'partners', 'stats', 'settings', 'shop', 'community', 'replays', 'hosting'];
const UNDOCKED = ['home', 'console', 'chat', 'design'];

const box = (page, selector) =>
  page.locator(selector).evaluate((element) => {
    const { top, bottom, left, right, height } = element.getBoundingClientRect();
    return { top, bottom, left, right, height };
  });

test('the play dock is a 72 px bar between the page area and the status line, and the chat panel ends above it', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true });
  const page = await bootedPage(launcher);
  for (const [width, height] of [
    [1280, 800],
    [1100, 680],
  ]) {
    await page.setViewportSize({ width, height });
    for (const name of DOCKED) {
      await page.evaluate((target) => window.go(target), name);
      await expect(page.locator('#playDock'), name).toBeVisible();
      const [main, dock, status] = await Promise.all(['#main', '#playDock', '#dnStatus'].map((s) => box(page, s)));
      expect(dock.height, name).toBe(72);
      // Nothing of the page lies under the dock: the page area ends where the dock begins.
      expect([main.bottom, dock.bottom], name).toEqual([dock.top, status.top]);
    }
    for (const name of UNDOCKED) {
      await page.evaluate((target) => window.go(target), name);
      await expect(page.locator('#playDock'), name).toBeHidden();
      expect((await box(page, '#main')).bottom, name).toBe((await box(page, '#dnStatus')).top);
    }
  }

  await page.evaluate(() => window.go('mods'));
  const before = await box(page, '#playDock');
  await page.locator('#tbFriends').click();
  await expect(page.locator('#socialDock.open')).toBeVisible();
  await expect.poll(() => box(page, '#socialDock')).toMatchObject({ bottom: before.top });
  expect(await box(page, '#playDock')).toEqual(before);
});

test('the navigation keeps its labels at 1280 px in both languages with the chips shown, and icons only below', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true });
  const page = await bootedPage(launcher);
  const entries = page.locator('nav.side .nav-entry');
  // The chips the bar can hold, as a signed-in player with credits and a waiting update sees them.
  const showChips = () =>
    page.evaluate(() => {
      for (const id of ['tbCoins', 'tbUpdate', 'tbQuickPlay']) document.getElementById(id).hidden = false;
      const word = Object.assign(document.createElement('span'), { className: 'chip-word', textContent: ' credits' });
      document.querySelector('#tbCoins span').replaceChildren('12,500', word);
      document.getElementById('accName').textContent = 'LongPlayerName16';
    });
  const places = () => entries.evaluateAll((all) => all.map((entry) => Math.round(entry.getBoundingClientRect().left)));

  for (const language of ['en', 'de']) {
    await page.evaluate((l) => window.I18N.set(l), language);
    await page.setViewportSize({ width: 1280, height: 800 });
    const bare = await places();
    await showChips();
    for (const label of await page.locator('nav.side .nav-label').all()) await expect(label, language).toBeVisible();
    // No entry spills into its neighbour or under the chips.
    const rects = await entries.evaluateAll((all) => all.map((entry) => entry.getBoundingClientRect().toJSON()));
    for (let i = 1; i < rects.length; i++) expect(rects[i].left, language).toBeGreaterThanOrEqual(rects[i - 1].right);
    const next = await box(page, '#tbQuickPlay');
    expect(rects.at(-1).right, language).toBeLessThanOrEqual(next.left);
    expect(bare.length).toBe(6);

    await page.setViewportSize({ width: 1100, height: 680 });
    for (const label of await page.locator('nav.side .nav-label').all()) await expect(label, language).toBeHidden();
    await expect(entries.locator('.ico')).toHaveCount(6);
    await page.reload();
    await page.locator('#bootScreen.hidden').waitFor({ state: 'attached' });
  }
});

test('a note made in one language reads in the language shown when the bell opens', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true });
  const page = await bootedPage(launcher);
  await page.evaluate(() => window.I18N.set('de'));
  await page.evaluate(() => window.notify('info', { en: 'Replay saved', de: 'Replay gespeichert' }));
  await page.evaluate(() => window.I18N.set('en'));
  await page.locator('#tbBell').click();
  await expect(page.locator('#bellPanel .bell-text')).toHaveText('Replay saved');
});

// ---- text that fits, at both window sizes and in both languages, with the pages filled by the stand-ins ----

/** A data folder where Ada signed in and the chat synced, with a game jar whose pictures the item emojis use. */
async function filledFolder(startLauncher, environment) {
  const appData = join(freshFolder(), 'App Daten');
  const folder = join(appData, '.quarlix-launcher', 'versions', '1.21.11');
  mkdirSync(folder, { recursive: true });
  const pictures = Object.fromEntries(await gameTextures());
  writeFileSync(join(folder, '1.21.11.jar'), await jar({ ...pictures, 'padding.bin': randomBytes(5_400_000) }));
  const launcher = await startLauncher({ appData, environment });
  const main = await launcher.document('main');
  await signIn(launcher, services);
  await main.waitForEvent('chatSync', (data) => data.self?.uuid);
  await launcher.endSession();
  return appData;
}

// Runs in the page: what of the places' boxes is wrong. A box's outer edge (a box shadow's spread) counts as its own.
function faultsOf({ fits = [], apart = [], inside = [], placeholders = [], values = [] }) {
  const shown = (element) => element.getClientRects().length > 0;
  const all = (selector) => [...document.querySelectorAll(selector)].filter(shown);
  const outer = (element) => {
    const spread = Math.max(
      0,
      ...[...getComputedStyle(element).boxShadow.matchAll(/0px 0px 0px (\d+)px/g)].map((m) => +m[1]),
    );
    const { top, bottom, left, right } = element.getBoundingClientRect();
    return { top: top - spread, bottom: bottom + spread, left: left - spread, right: right + spread };
  };
  const meet = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  // What can be seen of a box: scrolling boxes around it cut it.
  const seen = (element) => {
    const box = outer(element);
    for (let up = element.parentElement; up; up = up.parentElement) {
      if (getComputedStyle(up).overflow === 'visible') continue;
      const frame = up.getBoundingClientRect();
      box.top = Math.max(box.top, frame.top);
      box.bottom = Math.min(box.bottom, frame.bottom);
      box.left = Math.max(box.left, frame.left);
      box.right = Math.min(box.right, frame.right);
    }
    return box;
  };
  // A box's content box, less what scrolling boxes around it cut off.
  const content = (element) => {
    const style = getComputedStyle(element);
    const box = seen(element);
    const inner = element.getBoundingClientRect();
    const side = (name) => parseFloat(style[`border${name}Width`]) + parseFloat(style[`padding${name}`]);
    return {
      top: Math.max(box.top, inner.top + side('Top')),
      bottom: Math.min(box.bottom, inner.bottom - side('Bottom')),
      left: Math.max(box.left, inner.left + side('Left')),
      right: Math.min(box.right, inner.right - side('Right')),
    };
  };
  // The text's own width against the box's content width, as scrollWidth against clientWidth would measure it
  // without the corner pieces that the frame draws outside.
  const cut = (element) => {
    const range = document.createRange();
    range.selectNodeContents(element);
    const text = range.getBoundingClientRect();
    const style = getComputedStyle(element);
    const box = element.getBoundingClientRect();
    const left = box.left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft);
    const right = box.right - parseFloat(style.borderRightWidth) - parseFloat(style.paddingRight);
    return text.left < left - 0.5 || text.right > right + 0.5;
  };
  const faults = [];
  for (const selector of fits)
    for (const element of all(selector))
      if (cut(element)) faults.push(`${selector} "${element.textContent.trim()}" is cut`);
  for (const [a, b] of apart)
    for (const one of all(a))
      for (const other of all(b)) if (meet(seen(one), seen(other))) faults.push(`${a} covers ${b}`);
  for (const [a, b] of inside)
    for (const one of all(a)) {
      const box = one.getBoundingClientRect();
      const frame = content(document.querySelector(b));
      // A pixel for the rounding of scroll positions.
      if (
        box.left < frame.left - 1 ||
        box.right > frame.right + 1 ||
        box.top < frame.top - 1 ||
        box.bottom > frame.bottom + 1
      )
        faults.push(`${a} "${one.textContent.trim()}" leaves ${b}`);
    }
  const pen = document.createElement('canvas').getContext('2d');
  for (const [selectors, text] of [
    [placeholders, 'placeholder'],
    [values, 'value'],
  ])
    for (const selector of selectors)
      for (const field of all(selector)) {
        const style = getComputedStyle(field);
        pen.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
        const room = field.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        if (pen.measureText(field[text]).width > room) faults.push(`${selector} cuts "${field[text]}"`);
      }
  return faults;
}

const go = (name) => (page) => page.evaluate((target) => window.go(target), name);
const chooseSetting = (entry) => async (page) => {
  await go('settings')(page);
  await page.locator(`.sx-entry[data-entry="${entry}"]`).click();
};

const PLACES = [
  {
    place: 'the news page: the join box text above its button',
    open: go('community'),
    apart: [['.cm-side > section:last-child > p', '.cm-side > section:last-child > .btn']],
  },
  {
    place: 'the social panel: its tabs with their counts, and its search',
    open: async (page) => {
      await go('mods')(page);
      await page.locator('#tbFriends').click();
      await page.locator('#socialDock [data-tab="requests"]').click();
      await expect(page.locator('#socialDock [data-tab="requests"] .badge')).toBeVisible();
    },
    fits: ['#socialDock .dock-tabs .tab'],
    placeholders: ['#dockSearch'],
    inside: [['#socialDock .dock-tabs .tab', '#socialDock']],
    close: (page) => page.locator('[data-dock="close"]').click(),
  },
  { place: 'the profile cards: their buttons', open: go('profiles'), fits: ['.pf-actions .btn > span'] },
  {
    place: "the Mirn Client card: the mod jar's field",
    open: chooseSetting('Mirn Client'),
    placeholders: ['#setModJar'],
  },
  {
    place: 'the chat: the search and the tabs',
    open: go('chat'),
    placeholders: ['#chatSearch'],
    fits: ['.chat-tabs .tab'],
  },
  {
    place: 'the title bar: the counts beside the labels',
    open: (page) =>
      page.evaluate(() => {
        for (const id of ['chatCount', 'chatNew']) document.getElementById(id).hidden = false;
      }),
    apart: [
      ['#chatCount', '.nav-entry .nav-label'],
      ['#chatNew', '.nav-entry .nav-label'],
    ],
  },
  {
    place: "the chat's emoji picker: between the title bar and the status bar",
    open: async (page) => {
      await go('chat')(page);
      await page.locator('#chatList .chat-row', { hasText: 'SkyeRunner' }).click();
      await page.locator('[data-act="picker"]').click();
      await expect(page.locator('#chatPop .chat-items img').first()).toBeVisible();
    },
    apart: [
      ['#chatPop', '#dnStatus'],
      ['#chatPop', '#titlebar'],
    ],
    close: (page) => page.keyboard.press('Escape'),
  },
  // The card's whole frame is seen, and its body scrolls down to its last row.
  ...['Help & support', 'Data & storage', 'About'].map((entry) => ({
    place: `the settings: ${entry} chosen in the list, its card scrolled to its end, and Save`,
    open: async (page) => {
      await chooseSetting(entry)(page);
      await page.evaluate(() => {
        const body = document.querySelector('.sx-card:not([hidden]) .sx-body');
        if (body) body.scrollTop = body.scrollHeight;
      });
    },
    inside: [
      ['.sx-entry.active', '#sxMenu'],
      ['.sx-card:not([hidden])', '#sxScroll'],
      ['.sx-card:not([hidden]) .sx-body > :last-child', '.sx-card:not([hidden]) .sx-body'],
    ],
    apart: [['#setSave', '.sx-card:not([hidden])']],
  })),
  {
    place: "the store's connect box: a typed code",
    open: async (page, core) => {
      await core.answer({ shopState: { error: 'Your Mirn login expired - connect again' } });
      await go('shop')(page);
      await page.locator('#shopCode').fill('123456');
      // WebKitGTK draws the buttons' pixel font about a twentieth wider than Chromium, which left the code no room.
      await page.evaluate(() => {
        for (const button of document.querySelectorAll('.shop-connect .btn')) button.style.letterSpacing = '0.05em';
      });
    },
    values: ['#shopCode'],
    inside: [['.shop-connect .btn', '.shop-connect']],
    close: (page) => page.evaluate(() => delete window.__replies.shopState),
  },
  {
    place: "the wardrobe: the preview card with the player's name",
    open: go('wardrobe'),
    inside: [['.wd-side', '#main']],
  },
];

test('text fits its box and nothing covers it, at 1280 and 1100 px in both languages with the pages filled', async ({
  startLauncher,
}) => {
  test.setTimeout(180_000);
  const environment = deployedEnvironment(services);
  const appData = await filledFolder(startLauncher, environment);
  const launcher = await startLauncher({ page: true, scrollbars: true, appData, environment });
  const page = await bootedPage(launcher);
  const core = await standIn(page);
  // As many item emojis as a whole game has, so that the picker is taller than the room above its button.
  await page.route('**/emoji/list.json', async (route) => {
    const list = await (await route.fetch()).json();
    await route.fulfill({ json: Array.from({ length: 6 }, () => list).flat() });
  });
  await launcher.advanceClock(12_000);
  await expect(page.locator('#tbFriendsBadge')).toBeVisible();

  const faults = [];
  for (const language of ['en', 'de']) {
    await page.evaluate((l) => window.I18N.set(l), language);
    for (const [width, height] of [
      [1280, 800],
      [1100, 680],
    ]) {
      await page.setViewportSize({ width, height });
      for (const { place, open, close, ...checks } of PLACES) {
        await open(page, core);
        // A place may still settle (a snapshot redraws it): its faults after a short wait count.
        let found = [];
        await expect
          .poll(async () => (found = await page.evaluate(faultsOf, checks)), { timeout: 2000 })
          .toEqual([])
          .catch(() => {});
        for (const fault of found) faults.push(`${language} ${width}: ${place}: ${fault}`);
        await close?.(page);
      }
    }
  }
  expect(faults).toEqual([]);
});

test('the page area keeps its width and the page its place whether a page scrolls or not', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true, scrollbars: true, environment: deployedEnvironment(services) });
  const page = await bootedPage(launcher);
  for (const [width, height] of [
    [1280, 800],
    [1100, 680],
  ]) {
    await page.setViewportSize({ width, height });
    const seen = {};
    for (const name of ['wardrobe', 'replays', 'partners', 'home']) {
      await go(name)(page);
      seen[name] = await page.evaluate(() => ({
        area: document.querySelector('#main').clientWidth,
        left: Math.round(document.querySelector('.page.active').getBoundingClientRect().left),
      }));
    }
    expect(new Set(Object.values(seen).map((s) => JSON.stringify(s))).size, JSON.stringify(seen)).toBe(1);
  }
});

test("the hero figure's name tag hangs above its hat, and its speech bubble stands above the tag", async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true });
  const page = await bootedPage(launcher);
  await page.evaluate(async () => {
    const host = Object.assign(document.createElement('div'), { className: 'hero-player', id: 'testFigure' });
    const bubble = Object.assign(document.createElement('p'), {
      className: 'hero-bubble',
      textContent: 'Good evening!',
    });
    host.append(bubble);
    document.querySelector('#ohHero').append(host);
    const stage = await window.SkinStage.create(host, {
      zoom: 0.7,
      angle: 12,
      turn: -0.3,
      rotate: false,
      nameTag: true,
    });
    stage.setDefault();
    await stage.setNameTag('AdaBuilds');
    stage.setCosmetics(['top_hat']);
    window.__figure = stage;
  });
  await expect
    .poll(() => page.evaluate(() => window.ZorvCosmetics3D.live().some((r) => r.mounted.includes('top_hat'))))
    .toBe(true);
  for (const [width, height] of [
    [1280, 800],
    [1100, 680],
  ]) {
    await page.setViewportSize({ width, height });
    await page.waitForTimeout(300);
    // The tag and the hat as drawn, from their places in the 3D scene; the bubble from the page.
    const boxes = await page.evaluate(() => {
      const stage = window.__figure;
      const { Box3, Vector3 } = stage.lib.three;
      const { camera, nameTag } = stage.viewer;
      const host = document.querySelector('#testFigure').getBoundingClientRect();
      const onPage = (points) => {
        const xs = [];
        const ys = [];
        for (const point of points) {
          const p = point.clone().project(camera);
          xs.push(host.left + ((p.x + 1) / 2) * host.width);
          ys.push(host.top + ((1 - p.y) / 2) * host.height);
        }
        return { left: Math.min(...xs), right: Math.max(...xs), top: Math.min(...ys), bottom: Math.max(...ys) };
      };
      stage.viewer.scene.updateMatrixWorld(true);
      const at = nameTag.getWorldPosition(new Vector3());
      const [w, h] = [nameTag.scale.x / 2, nameTag.scale.y / 2];
      const tag = onPage([at.clone().add(new Vector3(-w, -h, 0)), at.clone().add(new Vector3(w, h, 0))]);
      const hat = new Box3().setFromObject(stage.viewer.playerObject.getObjectByName('cosmetic:top_hat'));
      const corners = [];
      for (const x of [hat.min.x, hat.max.x])
        for (const y of [hat.min.y, hat.max.y])
          for (const z of [hat.min.z, hat.max.z]) corners.push(new Vector3(x, y, z));
      return {
        tag,
        hat: onPage(corners),
        bubble: document.querySelector('#testFigure .hero-bubble').getBoundingClientRect().toJSON(),
      };
    });
    const size = `${width} px`;

    expect(boxes.tag.bottom, size).toBeLessThanOrEqual(boxes.hat.top);
    expect(boxes.bubble.bottom, size).toBeLessThanOrEqual(boxes.tag.top);
    expect(boxes.bubble.top, size).toBeGreaterThanOrEqual((await box(page, '#ohHero')).top);
  }
});
