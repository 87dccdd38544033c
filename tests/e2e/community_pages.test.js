import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { bootedPage, standIn } from './kit/page.js';
import { deployedEnvironment, signIn } from './kit/stand_ins.js';

// The stats, tier-list and partner pages, the home's player count and the account menu in Chromium against the real
// core and the stand-in backend. Every name, text and colour on them comes from outside, so some carry markup, which
// must stay text.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services?.stop();
});

const HOSTILE = '<img src=x onerror="window.hit=1">';

async function openPage(launcher) {
  const page = await bootedPage(launcher, 'main');
  const core = await standIn(page);
  return { page, calls: core.calls, core };
}

test('the tier list draws without a login, keeps markup inert and asks at most once a minute', async ({
  startLauncher,
}) => {
  const entries = services.community.stats.tierEntries;
  entries.push({
    name: HOSTILE,
    uuid: 'ff',
    region: '<b>eu</b>',
    points: 'x',
    rankings: { sword: { tier: 1, pos: 0 } },
  });
  // Left out: keys outside the table and tiers outside 1 to 5.
  entries.push({ name: 'Nobody', region: 'eu', rankings: { bow: { tier: 1, pos: 0 }, sword: { tier: 7, pos: 0 } } });
  const launcher = await startLauncher({ page: true, environment: deployedEnvironment(services) });
  const { page, calls } = await openPage(launcher);

  await page.evaluate(() => window.go('pvp'));
  const rows = page.locator('.tl-table .tl-row:not(.tl-heads)');
  await expect(rows).toHaveCount(entries.length - 1);
  await expect(page.locator('.tl-podium .tl-step')).toHaveCount(3);
  await expect(page.locator('#tierSub')).toContainText(`${entries.length - 1} ranked players`);
  const hostile = page.locator('.tl-row', { hasText: '<img' });
  await expect(hostile).toContainText('<B>EU</B>');
  await expect(hostile.locator('.tl-points, .tl-bar b')).toHaveText('60');
  expect(await page.evaluate(() => window.hit)).toBeUndefined();
  expect(services.requestsTo('/tiers/list')[0].headers.authorization).toBeUndefined();

  // Every mode has an icon of its own, drawn in the sprite, not a blank or a neighbour's.
  const drawn = await page.evaluate(() =>
    [...document.querySelectorAll('.tl-tile:not([data-view="Overall"]) use')].map((use) => {
      const symbol = document.querySelector(use.getAttribute('href'));
      return [use.getAttribute('href'), symbol?.children.length ?? 0];
    }),
  );
  expect(drawn).toHaveLength(12);
  expect(new Set(drawn.map(([href]) => href)).size).toBe(12);
  expect(drawn.filter(([, parts]) => parts === 0)).toEqual([]);

  // A mode shows five columns; a stronger peak is marked.
  await page.locator('.tl-tile[data-view="Sword"]').click();
  await expect(page.locator('.tl-column')).toHaveCount(5);
  await expect(page.locator('.tl-column[data-column="1"]')).toContainText('<img');
  // A player's panel, and Escape back.
  await page.locator('.tl-entry').first().click();
  await expect(page.locator('.tl-card')).toBeVisible();
  await expect(page.locator('.tl-mode-card')).toHaveCount(12);
  await page.keyboard.press('Escape');
  await expect(page.locator('.tl-card')).toHaveCount(0);

  // A search hides rows and the podium; showing the page again within a minute asks nothing.
  await page.locator('.tl-tile[data-view="Overall"]').click();
  await page.locator('#tierSearch').fill('vex');
  await expect(rows).toHaveCount(1);
  await expect(page.locator('.tl-podium')).toHaveCount(0);
  await page.evaluate(() => window.go('home'));
  await page.evaluate(() => window.go('pvp'));
  expect(await calls('tierList')).toHaveLength(1);
  expect(services.requestsTo('/tiers/list')).toHaveLength(1);
});

test("Add friend in a player's panel sends one request per press, and says it was sent only once the chat agrees", async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true, environment: deployedEnvironment(services) });
  const { page, core } = await openPage(launcher);
  await page.evaluate(() => window.go('pvp'));
  await page.locator('.tl-table .tl-row:not(.tl-heads)').first().click();
  const add = page.locator('[data-add-friend]');
  const name = await add.getAttribute('data-add-friend');
  const asked = async () => (await core.calls('chat')).filter(([path]) => path === 'friends/add');
  await core.answer({ chat: 'hold' });
  for (const [reply, told, label] of [
    [{ error: 'the chat is not connected' }, 'the chat is not connected', 'Add friend'],
    [{}, `Friend request sent to ${name}`, 'Request sent'],
  ]) {
    await add.click();
    await expect(add).toHaveAttribute('aria-busy', 'true');
    await add.click();
    expect(await asked()).toHaveLength(reply.error ? 1 : 2);
    expect(await core.release('chat', {}, reply)).toBe(true);
    await expect(page.locator('.toast').last()).toHaveText(told);
    await expect(add).toHaveText(label);
  }
  await expect(add).toBeDisabled();
  expect((await asked()).at(-1)).toEqual(['friends/add', { name }]);
});

// The backend's partner list arrives with the first remote config, a moment after the start.
const backendPartnersArrived = (launcher) =>
  expect
    .poll(async () => (await launcher.call('partners')).map((partner) => partner.id), { timeout: 30_000 })
    .toContain('calm');

test('partners and popular servers show their status with markup inert, sort and search', async ({ startLauncher }) => {
  const hosts = services.gameServers.servers;
  services.community.partners = [
    {
      id: 'evil',
      name: HOSTILE,
      host: hosts.hypixel.address,
      text: '<script>window.hit=2</script>',
      accent: 'red;} body{display:none',
      backend: '',
    },
    {
      id: 'calm',
      name: 'Calm Isle',
      host: hosts.minehut.address,
      text: 'Quiet survival',
      accent: '#42b7a8',
      backend: '',
    },
  ];
  hosts.hypixel.status = { ...hosts.hypixel.status, favicon: 'data:image/png;base64,AAAA"><b>x</b>' };
  const launcher = await startLauncher({ page: true, environment: deployedEnvironment(services) });
  await backendPartnersArrived(launcher);
  const { page } = await openPage(launcher);
  await page.evaluate(() => window.go('partners'));

  const cards = page.locator('.pt-card');
  await expect(cards).toHaveCount(3);
  await expect(page.locator('.pt-banner')).toHaveCount(0);
  const evil = page.locator('.pt-card[data-partner="evil"]');
  await expect(evil.locator('h3')).toHaveText(HOSTILE);
  await expect(evil).toContainText('<script>');
  // The favicon is no clean PNG address: the name's letters stand in; the colour falls back.
  await expect(evil.locator('.pt-letters')).toHaveText('IM');
  expect(await evil.getAttribute('data-accent')).toBe('#3a3a3a');
  expect(await page.evaluate(() => window.hit)).toBeUndefined();

  // Popular servers below, from the stand-in game servers.
  await expect(page.locator('.pt-popular')).toHaveCount(10);
  await expect(page.locator('.pt-popular').first()).toContainText('online');

  // A-Z, then a search that finds nothing.
  await page.locator('[data-sort="name"]').click();
  await expect(cards.first()).toContainText('<img');
  await page.locator('#partnerSearch').fill('no such server');
  await expect(page.locator('#partnerGrid')).toContainText('No server found');
});

test('Join on the partner page starts the profile for joining, not the selected one', async ({ startLauncher }) => {
  const hosts = services.gameServers.servers;
  services.community.partners = [
    { id: 'calm', name: 'Calm Isle', host: hosts.minehut.address, text: '', accent: '#42b7a8', backend: '' },
  ];
  const launcher = await startLauncher({ page: true, environment: deployedEnvironment(services) });
  await launcher.call('createPack', ['Alpha', '1.21.4', 'vanilla', false]);
  const beta = (await launcher.call('createPack', ['Beta', '26.2', 'fabric', false])).config.profiles.at(-1).id;
  await launcher.call('selectProfile', [beta]);
  await launcher.call('saveSettings', [{ launchMode: 'official' }]);
  await backendPartnersArrived(launcher);
  const { page, calls } = await openPage(launcher);
  await page.evaluate(() => window.refreshState());
  // The start itself never answers: only what the page asks for matters.
  await page.evaluate(() => {
    const asked = window.rpc;
    window.rpc = (method, args) => {
      if (method !== 'launch') return asked(method, args);
      window.__calls.push([method, args]);
      return 9_000_001;
    };
  });
  await page.evaluate(() => window.go('partners'));

  // Nothing has been played, so the built-in profile joins.
  await page.locator('.pt-card[data-partner="calm"] .pt-join').click();
  await expect
    .poll(() => calls('launch'))
    .toEqual([[{ profileId: 'quarlix', action: '', join: hosts.minehut.address, mode: '' }]]);
});

test('a failed load of the popular servers keeps Refresh, which tries again', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true, environment: deployedEnvironment(services) });
  const { page, calls } = await openPage(launcher);
  await page.evaluate(() => {
    const asked = window.rpc;
    // The first answer fails as a request the program does not know would.
    let failures = 1;
    window.rpc = (method, args) =>
      asked(method === 'popularServers' && failures-- > 0 ? 'noSuchRequest' : method, args);
  });
  await page.evaluate(() => window.go('partners'));
  const section = page.locator('.pt-popular-list');
  await expect(section).toContainText('The servers could not be reached', { timeout: 20_000 });
  await section.getByRole('button', { name: 'Refresh' }).click();
  await expect(page.locator('.pt-popular')).toHaveCount(10, { timeout: 20_000 });
  expect(await calls('popularServers')).toEqual([[true]]);
});

test('stats and leaderboards of the signed-in player, another player, and the switch that hides', async ({
  startLauncher,
}) => {
  // Signed in to Minecraft in a first run; the stats then log in with the player's certificate.
  const first = await startLauncher({ environment: deployedEnvironment(services) });
  await signIn(first, services);
  await first.endSession();

  const launcher = await startLauncher({
    page: true,
    appData: first.appData,
    environment: deployedEnvironment(services),
  });
  const { page, calls, core } = await openPage(launcher);
  await page.evaluate(() => localStorage.setItem('quarlix.statsTab', 'playtime'));
  await page.evaluate(() => window.go('stats'));
  await expect(page.locator('.st-tile').first()).toContainText('Played in total');
  await expect(page.locator('.st-chart rect')).toHaveCount(30);
  // Empty days still get a bar.
  expect(await page.locator('.st-chart rect.empty').first().getAttribute('height')).toBe('2');
  await expect(page.locator('.st-chart text.st-day')).toHaveCount(6);
  await expect(page.locator('.st-chart text.st-scale').first()).toBeVisible();

  // Another player: a bad name asks nothing. The backend's notice may come as a toast of its own meanwhile.
  await page.locator('#statsName').fill('two words');
  await page.locator('#statsName').press('Enter');
  await expect(page.locator('.toast', { hasText: 'Not a valid player name' })).toBeVisible();
  await page.locator('#statsName').fill('Brindle');
  await page.locator('#statsName').press('Enter');
  await expect(page.locator('#statsOther')).toContainText('Stats of Brindle');
  expect(await calls('stats')).toEqual([[''], ['Brindle']]);

  // Leaderboards: the own row is marked; hiding reloads the board.
  await page.locator('[data-stats-tab="leaderboards"]').click();
  await expect(page.locator('.st-board li')).toHaveCount(14);
  await expect(page.locator('.st-board li.me')).toContainText('AdaBuilds');
  // The switch shows as set, and takes no second press, while the core has not answered.
  await core.answer({ leaderboardHidden: 'hold' });
  await page.locator('#statsHidden').check();
  await expect(page.locator('#statsHidden')).toBeChecked();
  await expect(page.locator('#statsHidden')).toBeDisabled();
  await core.answer({ leaderboardHidden: undefined });
  expect(await core.release('leaderboardHidden', await launcher.call('leaderboardHidden', [true]))).toBe(true);
  await expect(page.locator('.toast', { hasText: 'You are hidden from the leaderboards' })).toBeVisible();
  expect(services.community.stats.hidden.size).toBe(1);
  expect(await calls('leaderboard')).toEqual([['playtime'], ['playtime']]);
  expect(await page.evaluate(() => localStorage.getItem('quarlix.statsTab'))).toBe('leaderboards');
  // The switch is the player's own, whoever was looked up since.
  await page.locator('#statsName').fill('Kestrel');
  await page.locator('#statsName').press('Enter');
  await expect(page.locator('#statsOther')).toContainText('Stats of Kestrel');
  await page.locator('[data-stats-tab="leaderboards"]').click();
  await expect(page.locator('#statsHidden')).toBeChecked();
  expect(services.community.violations).toEqual([]);
});

test('without a community login the stats and the leaderboards say what they need, and late replies change nothing shown since', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true, environment: deployedEnvironment(services) });
  const page = await bootedPage(launcher, 'main');
  const { answer, release } = await standIn(page);
  await page.evaluate(() => localStorage.setItem('quarlix.statsTab', 'playtime'));
  await page.evaluate(() => window.go('stats'));
  const title = page.locator('#statsTab .empty-title');
  for (const [tab, en, de] of [
    [
      'playtime',
      'Connect your Mirn account to see your stats',
      'Verbinde dein Mirn-Konto, um deine Statistik zu sehen',
    ],
    [
      'leaderboards',
      'Connect your Mirn account to see the leaderboards',
      'Verbinde dein Mirn-Konto, um die Bestenlisten zu sehen',
    ],
  ]) {
    await page.locator(`[data-stats-tab="${tab}"]`).click();
    await expect(title).toHaveText(en);
    await page.evaluate(() => window.I18N.set('de'));
    await expect(title).toHaveText(de);
    await page.evaluate(() => window.I18N.set('en'));
  }
  await page.locator('#statsTab [data-goto="shop"]').click();
  await expect(page.locator('.shop-connect')).toBeVisible();

  // The playtime board answers after another board was chosen: the board shown waits for its own reply, and the
  // playtime board is kept for when it is chosen again.
  await answer({ leaderboard: 'hold' });
  await page.evaluate(() => window.go('stats'));
  await page.locator('[data-board="advancements"]').click();
  const board = (name) => ({ entries: [{ rank: 1, name, value: 5 }], unit: '' });
  expect(await release('leaderboard', board('Playtimer'))).toBe(true);
  await expect(page.locator('#statsBoard .loading-state')).toBeVisible();
  expect(await release('leaderboard', board('Achiever'))).toBe(true);
  await expect(page.locator('.st-board .st-name')).toHaveText(['Achiever']);
  await page.locator('[data-board="playtime"]').click();
  await expect(page.locator('.st-board .st-name')).toHaveText(['Playtimer']);

  // The player's own stats, asked before the hiding switch was set, answer after it: the switch stays as set.
  await answer({ stats: 'hold', leaderboardHidden: { data: null } });
  await page.locator('#statsReload').click();
  await page.locator('#statsHidden').check();
  await expect(page.locator('.toast', { hasText: 'You are hidden from the leaderboards' })).toBeVisible();
  expect(await release('stats', { name: 'Ada', leaderboardHidden: false })).toBe(true);
  await expect(page.locator('#statsHidden')).toBeEnabled();
  await page.locator('[data-board="advancements"]').click();
  await expect(page.locator('#statsHidden')).toBeChecked();
});

test('without a backend in the deployment the store, the wardrobe, the stats and the tier list say so in both languages and ask nothing', async ({
  startLauncher,
}) => {
  const { backendUrl, ...withoutBackend } = services.deployment;
  const environment = deployedEnvironment(services, withoutBackend);
  const first = await startLauncher({ environment });
  await signIn(first, services);
  await first.endSession();

  const launcher = await startLauncher({ page: true, appData: first.appData, environment });
  const { page, calls } = await openPage(launcher);
  const views = [
    ['shop', '#page-shop'],
    ['stats', '#page-stats'],
    ['wardrobe', '#page-wardrobe'],
    ['pvp', '#page-pvp'],
  ];
  for (const [name, section] of views) {
    await page.evaluate((to) => window.go(to), name);
    await expect(page.locator(section)).toContainText("The community's services are off for this launcher.");
  }
  // The wardrobe's emotes come from the store too.
  await page.evaluate(() => document.querySelector('.wd-views [data-view="emotes"]').click());
  await expect(page.locator('#page-wardrobe')).toContainText("The community's services are off for this launcher.");
  await page.evaluate(() => window.I18N.set('de'));
  await expect(page.locator('#page-wardrobe')).toContainText(
    'Die Dienste der Community sind für diesen Launcher abgeschaltet.',
  );
  for (const method of ['shopState', 'shopAchievements', 'wardrobeGet', 'stats', 'leaderboard', 'tierList']) {
    expect(await calls(method), method).toEqual([]);
  }

  // Asked all the same, the core signs in nowhere and says why.
  for (const method of ['shopState', 'wardrobeGet', 'stats']) {
    expect(await launcher.request(method), method).toMatchObject({
      ok: false,
      error: 'no community backend is set up for this launcher',
    });
  }
  expect(services.requestsTo('/player/certificates')).toEqual([]);
  expect(services.requestsTo('backend.quarlix.test')).toEqual([]);
});

test('with the backend only in the settings the tier list asks it, and the store, the wardrobe and the stats stay off', async ({
  startLauncher,
}) => {
  // The tier list goes where the chat goes; the others ask the deployment's backend alone.
  const { backendUrl, ...withoutBackend } = services.deployment;
  const environment = deployedEnvironment(services, withoutBackend);
  const first = await startLauncher({ environment });
  await signIn(first, services);
  await first.call('saveSettings', [{ backendUrl }]);
  await first.endSession();

  const launcher = await startLauncher({ page: true, appData: first.appData, environment });
  const { page, calls } = await openPage(launcher);
  await page.evaluate(() => window.go('pvp'));
  await expect(page.locator('.tl-table .tl-row:not(.tl-heads)')).toHaveCount(
    services.community.stats.tierEntries.length,
  );
  expect(await calls('tierList')).toHaveLength(1);
  expect(services.requestsTo('/tiers/list')).toHaveLength(1);

  for (const [name, section] of [
    ['shop', '#page-shop'],
    ['stats', '#page-stats'],
    ['wardrobe', '#page-wardrobe'],
  ]) {
    await page.evaluate((to) => window.go(to), name);
    await expect(page.locator(section)).toContainText("The community's services are off for this launcher.");
  }
  for (const method of ['shopState', 'shopAchievements', 'wardrobeGet', 'stats', 'leaderboard']) {
    expect(await calls(method), method).toEqual([]);
  }
  expect(
    services.requestsTo(/backend\.quarlix\.test\/(shop|stats|leaderboard|wardrobe|achievements|auth\/challenge)/),
  ).toEqual([]);
});

test("the home's player count is the brand's shown, also when the brand changes while the count is asked for", async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true, environment: deployedEnvironment(services) });
  const page = await bootedPage(launcher, 'main');
  const core = await standIn(page);
  await core.answer({ brandStatus: 'hold' });
  await page.evaluate(() => window.go('profiles'));
  await page.evaluate(() => window.go('home'));
  await expect.poll(async () => (await core.calls('brandStatus')).length).toBeGreaterThan(0);
  await page.evaluate(() => window.go('design'));
  await page.locator('[data-brand="tesmoor"]').click();
  const asked = await core.calls('brandStatus');
  expect(asked.every(([brand]) => brand === 'quarlix')).toBe(true);
  for (const _ of asked) expect(await core.release('brandStatus', { online: true, players: 87 })).toBe(true);

  // Quarlix's count is not Tesmoor's: the chip waits for the count asked for anew.
  await page.evaluate(() => window.go('home'));
  await expect.poll(async () => (await core.calls('brandStatus')).at(-1)).toEqual(['tesmoor']);
  await expect(page.locator('#liveChip')).toBeHidden();
  while (await core.release('brandStatus', { online: true, players: 5 }));
  await expect(page.locator('#liveText')).toHaveText('playing on Tesmoor now');
  await expect(page.locator('#ohLiveN')).toHaveText('5');
});

test("the account menu's quick switches turn from what the press before left", async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true, environment: deployedEnvironment(services) });
  const page = await bootedPage(launcher, 'main');
  const core = await standIn(page);
  await core.answer({ saveSettings: 'hold' });
  const quick = page.locator('.account-menu-panel:not(.closing) [data-quick="closeOnLaunch"]');
  for (let press = 0; press < 2; press++) {
    await page.locator('.account-pick').click();
    await quick.click();
  }
  await expect.poll(() => core.calls('saveSettings')).toEqual([[{ closeOnLaunch: true }]]);
  await core.answer({ saveSettings: undefined });
  const state = await launcher.call('state');
  expect(await core.release('saveSettings', { ...state, config: { ...state.config, closeOnLaunch: true } })).toBe(true);
  await expect.poll(() => core.calls('saveSettings')).toEqual([[{ closeOnLaunch: true }], [{ closeOnLaunch: false }]]);
  await expect.poll(() => launcher.call('state').then((s) => s.config.closeOnLaunch)).toBe(false);
});

// What opens outside the launcher opens once while its request is on its way, and a refusal says so.
const outside = [
  {
    what: "the partner page's Apply",
    method: 'openUrl',
    show: (page) => page.evaluate(() => window.go('partners')),
    control: (page) => page.locator('#page-partners [data-apply]'),
    args: ['https://apply.example.test/partners'],
  },
  {
    what: 'a post of the news that is a link',
    method: 'openUrl',
    show: (page) => page.evaluate(() => window.go('community')),
    control: (page) => page.locator('#page-community .cm-featured[data-post]'),
    args: ['https://news.example.test/season-4'],
  },
  {
    what: "the home's profile folder",
    method: 'openFolder',
    show: (page) => page.evaluate(() => window.go('home')),
    control: (page) => page.locator('#ohHero [data-pfolder]'),
    args: ['quarlix'],
  },
];

test('a button that opens something outside opens it once while that is on its way, and says when it could not', async ({
  startLauncher,
}) => {
  const values = { ...services.deployment, partnerApplyUrl: 'https://apply.example.test/partners' };
  services.community.news[0].url = 'https://news.example.test/season-4';
  const launcher = await startLauncher({ page: true, environment: deployedEnvironment(services, values) });
  const page = await bootedPage(launcher, 'main');
  const core = await standIn(page);
  for (const { what, method, show, control, args } of outside) {
    await test.step(what, async () => {
      await core.answer({ [method]: 'hold' });
      await show(page);
      const button = control(page);
      const before = (await core.calls(method)).length;
      await button.click();
      await button.click();
      await expect.poll(async () => (await core.calls(method)).slice(before)).toEqual([args]);
      await expect(button).toHaveAttribute('aria-busy', 'true');
      expect(await core.release(method, null, { error: `Could not open: ${what}` })).toBe(true);
      await expect(page.locator('body > .toast', { hasText: `Could not open: ${what}` })).toBeVisible();
      await expect(button).not.toHaveAttribute('aria-busy');
    });
  }
});
