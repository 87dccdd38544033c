import { expect, test } from './kit/fixtures.js';

// The page shell in Chromium against the real core: it starts clean, every section opens, and what the user chose
// comes back from the program when the browser storage is gone.

const PAGES = [
  'home',
  'pvp',
  'community',
  'article',
  'profiles',
  'pack',
  'mods',
  'clips',
  'shop',
  'wardrobe',
  'skinchanger',
  'partners',
  'hosting',
  'chat',
  'client',
  'bedrock',
  'stats',
  'console',
  'settings',
  'design',
  'replays',
];

/** Collects console errors and failed or missing files of the page from now on. */
function watchProblems(page) {
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('requestfailed', (request) => problems.push(`failed: ${request.url()}`));
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`${response.status()}: ${response.url()}`);
  });
  return problems;
}

async function shownPage(launcher) {
  const document = await launcher.document();
  const { page } = document;
  await page.locator('#bootScreen.hidden').waitFor({ state: 'attached' });
  return { document, page };
}

test('the page starts without errors and every section opens', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true });
  const { document, page } = await shownPage(launcher);
  const problems = watchProblems(page);
  await page.reload();
  await page.locator('#bootScreen.hidden').waitFor({ state: 'attached' });

  await expect(page.locator('#tbTitle')).toHaveText(/^Mirn Client \d/);
  for (const name of PAGES) {
    await page.evaluate((target) => window.go(target), name);
    await expect(page.locator(`#page-${name}`)).toHaveClass(/\bactive\b/);
    await expect(page.locator('main#main > .page.active')).toHaveCount(1);
    await expect(page.locator(`#page-${name} .page-body`)).not.toBeEmpty();
  }
  await page.locator('#sideLogo').click();
  await expect(page.locator('.modal')).toContainText('Licenses & credits');
  await page.keyboard.press('Escape');
  await expect(page.locator('.modal')).toHaveCount(0);
  expect(problems).toEqual([]);
  // Events that the program pushed while the page reloaded had no page to run in; that is the reload, not the page.
  const pageErrors = document.scriptErrors.filter((e) => !/Execution context was destroyed/.test(String(e)));
  expect(pageErrors).toEqual([]);
});

// Every moving frame of the lights redraws the blur of every glass card over them.
test('with the aurora a page left alone runs nothing, the next page moves the lights, and reduced motion jumps', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true });
  const { page } = await shownPage(launcher);
  await expect(page.locator('body')).toHaveClass(/\baurora\b/);
  const running = () =>
    page.evaluate(() =>
      document
        .getAnimations()
        .filter((a) => a.playState === 'running')
        .map((a) => a.animationName ?? a.transitionProperty),
    );
  const lights = () => page.evaluate(() => getComputedStyle(document.body, '::before').transform);
  const places = [];
  for (const name of ['mods', 'settings', 'design']) {
    await page.evaluate((target) => window.go(target), name);
    await expect.poll(running, { timeout: 15_000 }).toEqual([]);
    places.push(await lights());
  }
  expect(new Set(places).size).toBe(3);
  const glass = await page.evaluate(
    () => getComputedStyle(document.querySelector('#page-design .card')).backdropFilter,
  );
  expect(glass).toContain('blur');

  await page.emulateMedia({ reducedMotion: 'reduce' });
  const moving = await page.evaluate(() => {
    window.go('settings');
    return document.getAnimations().filter((a) => a.effect?.pseudoElement === '::before').length;
  });
  expect(moving).toBe(0);
  expect(await lights()).not.toBe(places[2]);
});

test('language, accent and brand come back from the program with empty browser storage', async ({ startLauncher }) => {
  const first = await startLauncher({ page: true });
  const { page } = await shownPage(first);
  await page.evaluate(() => window.go('settings'));
  await page.locator('[data-entry="Language"]').click();
  await page.locator('#setLang').selectOption('de');
  await expect(page.locator('nav.side [data-page="home"] .nav-label')).toHaveText('Start');
  await page.evaluate(() => window.go('design'));
  await page.locator('[data-brand="tesmoor"]').click();
  await page.locator('[data-colour-key="accent"]').fill('#9b4dff');
  // The theme and brand are saved by requests, the storage by the mirroring, each after its own short wait.
  await expect
    .poll(() => first.call('state').then((s) => [s.config.brand, s.config.theme?.accent]), { timeout: 10_000 })
    .toEqual(['tesmoor', '#9b4dff']);
  await page.waitForTimeout(1500);
  await first.endSession();
  await first.waitForExit();

  // Another launcher on the same data folder serves on another port, so the browser storage starts empty.
  const second = await startLauncher({ page: true, appData: first.appData });
  const again = await shownPage(second);
  await expect(again.page.locator('nav.side [data-page="home"] .nav-label')).toHaveText('Start');
  await expect(again.page.locator('body')).toHaveAttribute('data-brand', 'tesmoor');
  const accent = await again.page.evaluate(() => window.Theme.current.accent);
  expect(accent).toBe('#9b4dff');
});

test('markup in a profile name stays text', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true });
  const { page } = await shownPage(launcher);
  const name = '<img src=x onerror="window.hacked=1">';
  await page.evaluate((text) => window.toast(text), name);
  await expect(page.locator('.toast-text')).toHaveText(name);
  expect(await page.evaluate(() => window.hacked)).toBeUndefined();
  expect(await page.locator('.toast img').count()).toBe(0);

  // A notice from the program, in the page's language, escaped as well.
  await page.evaluate((text) => {
    window.__launcherEvent({ type: 'sessionNotice', data: { en: `Session of ${text} ended`, de: 'Sitzung beendet' } });
  }, name);
  await expect(page.locator('.modal .modal-title')).toHaveText('Minecraft session');
  await expect(page.locator('.modal .modal-text')).toHaveText(`Session of ${name} ended`);
  expect(await page.locator('.modal img').count()).toBe(0);
  expect(await page.evaluate(() => window.hacked)).toBeUndefined();
});

test('replies settle requests in any order, before or after they register', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true });
  const { page } = await shownPage(launcher);
  const outcome = await page.evaluate(async () => {
    const real = window.rpc;
    let next = 9000;
    // A channel that answers at once, before `call` has stored its promise, and one that never answers.
    window.rpc = () => {
      const id = next++;
      window.__launcherEvent({
        type: 'rpc',
        data: { id, ok: id !== 9001, data: id, error: '', diagnostic: { code: 'x' } },
      });
      return id;
    };
    const early = await window.call('anything');
    const failed = await window.call('anything').catch((e) => [e.message, e.diagnostic]);
    window.rpc = undefined;
    const missing = await window.call('state').catch((e) => e.message);
    window.rpc = real;
    return { early, failed, missing };
  });
  expect(outcome).toEqual({
    early: 9000,
    failed: ['Unknown error', { code: 'x' }],
    missing: 'Launcher backend not available',
  });
});

test('navigation, dialogs, toasts and the bell follow their rules', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true });
  const { page } = await shownPage(launcher);
  const changes = await page.evaluate(() => {
    const seen = [];
    document.addEventListener('pagechange', (e) => seen.push(e.detail));
    window.go('nowhere');
    window.go('mods');
    window.go('mods');
    return seen;
  });
  expect(changes).toEqual(['mods', 'mods']);
  await expect(page.locator('nav.side [data-page="mods"]')).toHaveClass(/active/);

  // Group tabs: the tab of the page shown does not show it again; another tab does, and lights its group's entry.
  await page.evaluate(() => window.go('profiles'));
  const tabChanges = await page.evaluate(async () => {
    const seen = [];
    document.addEventListener('pagechange', (e) => seen.push(e.detail));
    document.querySelector('#page-profiles .group-tabs [data-tab="profiles"]').click();
    document.querySelector('#page-profiles .group-tabs [data-tab="client"]').click();
    await new Promise((resolve) => setTimeout(resolve));
    return seen;
  });
  expect(tabChanges).toEqual(['client']);
  await expect(page.locator('#page-client .group-tabs [data-tab="client"]')).toHaveAttribute('aria-selected', 'true');
  await expect(page.locator('nav.side [data-page="profiles"]')).toHaveClass(/active/);
  await page.evaluate(() => window.go('design'));
  await expect(page.locator('nav.side .active')).toHaveCount(0);
  await expect(page.locator('#tbSettings')).toHaveClass(/active/);

  // Escape in full screen closes only the dialog.
  await page.evaluate(() => document.body.classList.add('fullscreen'));
  await page.locator('#sideLogo').click();
  await expect(page.locator('.modal')).toHaveCount(1);
  await page.keyboard.press('Escape');
  await expect(page.locator('.modal')).toHaveCount(0);
  await expect(page.locator('body')).toHaveClass(/fullscreen/);

  await page.evaluate(() => {
    window.toast('first', 'error');
    window.toast('second', 'ok');
    for (let i = 0; i < 31; i++) window.notify('info', `note ${i}`);
  });
  await expect(page.locator('body > .toast')).toHaveCount(1);
  await expect(page.locator('body > .toast')).toHaveText('second');
  await expect(page.locator('#bellCount')).toHaveText('30');
  await page.locator('#tbBell').click();
  await expect(page.locator('.bell-item')).toHaveCount(30);
  await expect(page.locator('.bell-item').first()).toContainText('note 30');
  await expect(page.locator('#bellCount')).toBeHidden();
});

test('German swaps texts in place, keeps blanks, follows later changes and switches back', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true });
  const { page } = await shownPage(launcher);
  await page.evaluate(() => window.I18N.set('de'));
  const tr = await page.evaluate(() =>
    [' Home ', 'Last seen 3 days ago', '1 hour ago', '2 hours ago', 'Nothing known here', 'Gift to a friend'].map(
      window.I18N.tr,
    ),
  );
  expect(tr).toEqual([
    ' Start ',
    'Zuletzt gesehen vor 3 Tagen',
    'vor 1 Stunde',
    'vor 2 Stunden',
    'Nothing known here',
    'Einem Freund schenken',
  ]);

  await page.evaluate(() => {
    const box = document.createElement('div');
    box.id = 'probe';
    box.dataset.tip = 'Settings';
    box.append(document.createElement('span'), document.createElement('code'));
    box.firstChild.textContent = 'Home';
    box.lastChild.textContent = 'Home';
    document.body.append(box);
  });
  await expect(page.locator('#probe span')).toHaveText('Start');
  await expect(page.locator('#probe code')).toHaveText('Home');
  await expect(page.locator('#probe')).toHaveAttribute('data-tip', 'Einstellungen');
  await page.evaluate(() => {
    document.querySelector('#probe span').firstChild.nodeValue = 'Wardrobe';
    document.querySelector('#probe').setAttribute('data-tip', 'Notifications');
  });
  await expect(page.locator('#probe span')).toHaveText('Garderobe');
  await expect(page.locator('#probe')).toHaveAttribute('data-tip', 'Benachrichtigungen');
  await page.evaluate(() => window.I18N.set('en'));
  await expect(page.locator('#probe span')).toHaveText('Wardrobe');
  await expect(page.locator('#probe')).toHaveAttribute('data-tip', 'Notifications');
  await expect(page.locator('html')).toHaveAttribute('lang', 'en');
  await page.evaluate(() => localStorage.setItem('quarlix.lang', 'auto'));
  expect(await page.evaluate(() => window.I18N.setting)).toBe('en');
});

test('the title bar sends window commands only from its free space, and the native frame hides its own', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true });
  const { page } = await shownPage(launcher);
  await page.evaluate(() => {
    const real = window.rpc;
    window.sentWindow = [];
    window.rpc = (method, args) => {
      if (method === 'window') window.sentWindow.push(args);
      return real(method, args);
    };
  });
  const bar = page.locator('#titlebar');
  const box = await bar.boundingBox();
  const nav = await page.locator('nav.side').boundingBox();
  // Free space of the bar: between the word mark and the navigation.
  await page.mouse.move(nav.x - 8, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.up();
  await page.locator('.account-pick').dispatchEvent('mousedown', { button: 0 });
  await page.locator('#tbBell').dispatchEvent('mousedown', { button: 0 });
  await page.locator('[data-edge="17"]').dispatchEvent('mousedown', { button: 0 });
  await page.locator('[data-win="minimize"]').click();
  await page.keyboard.press('F11');
  await expect
    .poll(() => page.evaluate(() => window.sentWindow))
    .toEqual([['drag'], ['resize', 17], ['minimize'], ['fullscreen']]);

  await page.evaluate(() => {
    window.__launcherEvent({ type: 'window', data: { maximized: true, fullscreen: false } });
  });
  await expect(page.locator('[data-win="maximize"] use')).toHaveAttribute('href', '#w-restore');
  await expect(page.locator('[data-edge="12"]')).toBeHidden();
  await page.evaluate(() => {
    window.__launcherEvent({ type: 'window', data: { maximized: false, fullscreen: false } });
    window.S.customFrame = false;
    window.renderAll();
  });
  await expect(page.locator('.win-btns')).toBeHidden();
  await expect(page.locator('[data-edge="12"]')).toBeHidden();
});
