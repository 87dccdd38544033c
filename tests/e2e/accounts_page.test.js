import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { bootedPage, standIn } from './kit/page.js';
import { deployedEnvironment, signIn } from './kit/stand_ins.js';

// The account menu, the manager and the login box in Chromium against the real core and the stand-in services,
// with the sign-in window played as the user would.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services?.stop();
});

const ADA = { name: 'AdaBuilds', uuid: '2f9c7a41b3e04d0f8a66c1d25e7b9f03' };
const BO = { name: 'BoMines', uuid: '7d1e0b95c4a84f6e9b23d8a0f1c5e742' };
const withDashes = (uuid) => uuid.replace(/^(.{8})(.{4})(.{4})(.{4})/, '$1-$2-$3-$4-');

/** Deployment values of the stand-ins, so that sign-in is on. */
const deployment = () => deployedEnvironment(services);

/** A data folder where Bo and then Ada signed in through the sign-in window, by requests alone. */
async function twoAccounts(startLauncher) {
  const launcher = await startLauncher({ environment: deployment() });
  for (const email of ['bo@example.test', 'ada@example.test']) await signIn(launcher, services, email);
  await launcher.endSession();
  return launcher.appData;
}

/**
 * The real page; `launch` is recorded and never answered, and `answers` holds stand-in replies by method. The
 * sign-in window itself is played in the sign-in tests, so here its events come through the page's event entry.
 */
async function accountPage(startLauncher, { appData, answers = {} } = {}) {
  const launcher = await startLauncher({ page: true, appData, environment: deployment() });
  const page = await bootedPage(launcher);
  const { answer, calls, release, send } = await standIn(page);
  const planned = Object.entries(answers).map(([method, data]) => [method, { data }]);
  await answer({ launch: 'hold', ...Object.fromEntries(planned) });
  return { launcher, page, answer, calls, release, send };
}

test('a sign-in from a Play button starts that game; a cancelled one drops it, a failed one offers another try', async ({
  startLauncher,
}) => {
  const { launcher, page, calls, send } = await accountPage(startLauncher, {
    answers: { loginStart: { started: true }, loginCancel: null },
  });
  const alpha = (await launcher.call('createPack', ['Alpha', '1.21.4', 'vanilla', false])).config.profiles.at(-1).id;
  await page.evaluate(() => window.refreshState());
  await page.evaluate(() => window.go('profiles'));
  const button = page.locator(`.pf-card[data-id="${alpha}"] [data-launch]`);
  await expect(button).toHaveText('Log in');

  await button.click();
  await expect(page.locator('.modal .modal-title')).toHaveText('Sign in with Microsoft');
  await expect(page.locator('#loginWait')).toBeVisible();
  await expect.poll(() => calls('loginStart')).toHaveLength(1);
  await send('login', { ok: false, cancelled: true });
  await expect(page.locator('.modal')).toHaveCount(0);
  await expect(page.locator('body > .toast.error')).toHaveCount(0);

  const busy = 'too many sign-ins in a short time - wait a minute and try again';
  await button.click();
  await send('login', { ok: false, error: busy });
  await expect(page.locator('#loginError')).toHaveText(busy);
  await expect(page.locator('#loginWait')).toBeHidden();
  await page.locator('[data-login="retry"]').click();
  await expect.poll(() => calls('loginStart')).toHaveLength(3);
  await expect(page.locator('#loginError')).toBeHidden();
  await send('login', { ok: true, ...ADA });
  await expect(page.locator('body > .toast')).toHaveText('Signed in as AdaBuilds');
  await expect(page.locator('.modal')).toHaveCount(0);
  // Only the start that waited through the failed sign-in runs; the cancelled one is gone.
  await expect.poll(() => calls('launch')).toEqual([[{ profileId: alpha, action: '', join: '', mode: '' }]]);
  expect((await launcher.call('state')).config.launchMode).toBe('direct');
  await send('gameState', { state: 'idle', games: [] });

  // The Minecraft Launcher is offered only with a start waiting, and takes that start along.
  await page.evaluate(() => window.go('settings'));
  await page.locator('[data-entry="Account"]').click();
  await expect(page.locator('#setLogout')).toBeDisabled();
  await page.locator('#setLogin').click();
  await expect(page.locator('[data-login="official"]')).toHaveCount(0);
  await page.locator('[data-login="cancel"]').click();
  await expect.poll(() => calls('loginCancel')).toHaveLength(1);
  await page.evaluate(() => window.go('profiles'));
  await button.click();
  await page.locator('[data-login="official"]').click();
  await expect
    .poll(async () => (await calls('launch')).at(-1))
    .toEqual([{ profileId: alpha, action: '', join: '', mode: 'official' }]);
});

test('the menu switches accounts and logs out to the next one, and the game may only name saved ones', async ({
  startLauncher,
}) => {
  const { launcher, page, send } = await accountPage(startLauncher, { appData: await twoAccounts(startLauncher) });
  const menu = page.locator('.account-menu-panel:not(.closing)');
  const openMenu = async () => {
    // The head, since the middle of the block is the status pill, which cycles the status.
    await page.locator('.account-pick #accHead').click();
    await expect(menu).toBeVisible();
  };

  await openMenu();
  await expect(menu.locator('.am-account')).toHaveText([BO.name, ADA.name]);
  await expect(menu.locator('.am-account.active')).toHaveText(ADA.name);
  await menu.locator(`[data-account="${BO.uuid}"]`).click();
  await expect(page.locator('body > .toast')).toHaveText(`Switched to ${BO.name}`);
  await expect(page.locator('#accName')).toHaveText(BO.name);

  await openMenu();
  await menu.locator('[data-am="logout"]').click();
  await expect(page.locator('.modal .modal-title')).toHaveText(`Log out ${BO.name}?`);
  await page.locator('.modal [data-confirm]').click();
  await expect(page.locator('body > .toast')).toHaveText(`${BO.name} logged out`);
  await openMenu();
  await expect(menu.locator('.am-account')).toHaveText([ADA.name]);
  await expect(menu.locator('.am-account.active')).toHaveText(ADA.name);
  await page.keyboard.press('Escape');

  // The game's account screen: an unknown account changes nothing, a saved one with dashes is found.
  await send('open', { page: 'accounts', action: 'switch', accountId: withDashes(BO.uuid) });
  await expect(page.locator('body > .toast.error')).toHaveText('This account is not saved in the launcher');
  expect((await launcher.call('state')).account).toMatchObject(ADA);
  await send('open', { page: 'accounts', action: 'switch', accountId: withDashes(ADA.uuid) });
  await expect(page.locator('body > .toast')).toHaveText(`${ADA.name} is selected for the next launch`);
  await send('open', { page: 'accounts', action: 'manage', accountId: ADA.uuid });
  await expect(page.locator('.modal .modal-title')).toHaveText('Minecraft accounts');
  await expect(page.locator('input[name="accChoice"]:checked')).toHaveValue(ADA.uuid);
  await page.locator('[data-acc="use"]').click();
  await expect(page.locator('body > .toast')).toHaveText('Account selected for next launch');
});

test('a cancel that the core refuses as too late says so, in German too, and the sign-in then reports the account', async ({
  startLauncher,
}) => {
  const tooLate = 'too late to cancel: the Microsoft account was already added';
  const { page, answer, send } = await accountPage(startLauncher, { answers: { loginStart: { started: true } } });
  await answer({ loginCancel: { error: tooLate } });
  const cases = [
    ['en', tooLate, 'Signed in as AdaBuilds'],
    ['de', 'Zu spät zum Abbrechen: Das Microsoft-Konto wurde schon hinzugefügt', 'Angemeldet als AdaBuilds'],
  ];
  for (const [lang, refused, signedIn] of cases) {
    await page.evaluate((l) => window.I18N.set(l), lang);
    await page.evaluate(() => window.go('settings'));
    await page.locator('[data-entry="Account"]').click();
    await page.locator('#setLogin').click();
    await expect(page.locator('#loginWait')).toBeVisible();
    await page.locator('[data-login="cancel"]').click();
    await expect(page.locator('body > .toast.error'), lang).toHaveText(refused);
    await send('login', { ok: true, ...ADA });
    await expect(page.locator('body > .toast'), lang).toHaveText(signedIn);
  }
});

/** Opens the account menu from the title bar and presses its entry `entry`. */
async function fromMenu(page, entry) {
  await page.locator('.account-pick #accHead').click();
  await page.locator(`.account-menu-panel:not(.closing) ${entry}`).click();
}

// The request of the press is held at the core; a second press meanwhile sends nothing, and the reply is told once.
const oncePerPressRounds = [
  {
    what: 'the sign-out confirmation',
    method: 'removeAccount',
    open: (page) => fromMenu(page, '[data-am="logout"]'),
    press: '.modal [data-confirm]',
    told: `${ADA.name} logged out`,
  },
  {
    what: "the manager's Use",
    method: 'selectAccount',
    open: async (page) => {
      await fromMenu(page, '[data-am="manage"]');
      await page.locator(`input[name="accChoice"][value="${BO.uuid}"]`).check();
    },
    press: '[data-acc="use"]',
    told: 'Account selected for next launch',
  },
];
for (const { what, method, open, press, told } of oncePerPressRounds) {
  test(`${what} acts once while its request is on its way`, async ({ startLauncher }) => {
    const { launcher, page, answer, calls, release } = await accountPage(startLauncher, {
      appData: await twoAccounts(startLauncher),
    });
    await answer({ [method]: 'hold' });
    await open(page);
    const button = page.locator(press);
    await button.click();
    await button.click();
    // Busy is shown on the button or on the row of buttons around it.
    await expect(page.locator(`${press}[aria-busy="true"], [aria-busy="true"] ${press}`)).toHaveCount(1);
    const [held, ...more] = await calls(method);
    expect(more).toEqual([]);
    await answer({ [method]: undefined });
    await release(method, await launcher.call(method, held));
    await expect(page.locator('body > .toast')).toHaveText(told);
    await expect(page.locator('.modal')).toHaveCount(0);
    expect(await calls(method)).toHaveLength(2);
  });
}

test('a cancel pressed while the sign-in is still starting ends that sign-in', async ({ startLauncher }) => {
  const { page, answer, calls, release } = await accountPage(startLauncher, { answers: { loginCancel: null } });
  await answer({ loginStart: 'hold' });
  await fromMenu(page, '[data-am="add"]');
  await expect.poll(() => calls('loginStart')).toHaveLength(1);
  await page.locator('[data-login="cancel"]').click();
  await expect(page.locator('.modal')).toHaveCount(0);
  await expect.poll(() => calls('loginCancel')).toHaveLength(1);
  await release('loginStart', { started: true });
  // The start answered after the box had gone leaves no sign-in waiting: the next box starts and cancels its own.
  await fromMenu(page, '[data-am="add"]');
  await expect.poll(() => calls('loginStart')).toHaveLength(2);
  await release('loginStart', { started: true });
  await page.locator('[data-login="cancel"]').click();
  await expect.poll(() => calls('loginCancel')).toHaveLength(2);
});
