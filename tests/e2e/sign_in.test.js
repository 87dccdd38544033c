import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { deployedEnvironment } from './kit/stand_ins.js';

// Signing in with Microsoft through the sign-in window, against the stand-in services, played as the user would.

const dataDir = (launcher) => join(launcher.appData, '.quarlix-launcher');

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services?.stop();
});

/** A launcher that reaches the stand-ins and has their deployment values, unless `deployment` says otherwise. */
function startSignedOut(startLauncher, { deployment = services.deployment, ...options } = {}) {
  return startLauncher({ ...options, environment: deployedEnvironment(services, deployment) });
}

/** Starts a sign-in and gives the `open` line of its window. */
async function openSignIn(launcher) {
  const main = await launcher.document('main');
  const from = (await launcher.connected()).lines.length;
  const events = main.events.lines.length;
  expect(await launcher.call('loginStart')).toEqual({ started: true });
  const open = await launcher.waitFor((line) => line.window === 'sign-in' && 'open' in line, { from });
  return { main, open, from, events };
}

/** The first `login` event since the event index `from`. */
async function nextLogin(main, from) {
  return (await main.events.waitFor((event) => event.type === 'login', { from, timeout: main.timeout })).data;
}

/** The user picks an account on the sign-in page, and the page goes on to the redirect. */
async function signInAs(launcher, email) {
  const { main, open, events } = await openSignIn(launcher);
  const redirect = services.microsoft.authorize(open.open, email);
  await launcher.send({ window: 'sign-in', navigate: redirect });
  const answer = await launcher.waitFor((line) => line.window === 'sign-in' && line.navigation === redirect);
  expect(answer.allowed).toBe(false);
  return nextLogin(main, events);
}

function filesBelow(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? filesBelow(path) : [path];
  });
}

const ADA = { name: 'AdaBuilds', uuid: '2f9c7a41b3e04d0f8a66c1d25e7b9f03' };
const BO = { name: 'BoMines', uuid: '7d1e0b95c4a84f6e9b23d8a0f1c5e742' };

test('a signed-in account is stored, survives a restart and leaves no readable token anywhere @system', async ({
  startLauncher,
}) => {
  const launcher = await startSignedOut(startLauncher);
  const { main, from, events } = await openSignIn(launcher);
  const created = await launcher.waitFor((line) => line.window === 'sign-in' && 'created' in line, { from });
  expect(created.created).toMatchObject({ title: 'Sign in with Microsoft', width: 630, height: 650 });
  await launcher.send({ window: 'sign-in', close: true });
  expect(await nextLogin(main, events)).toEqual({ ok: false, cancelled: true });

  expect(await signInAs(launcher, 'bo@example.test')).toEqual({ ok: true, ...BO });
  expect(await signInAs(launcher, 'ada@example.test')).toEqual({ ok: true, ...ADA });
  expect(services.microsoft.violations).toEqual([]);
  await launcher.send({ window: 'main', close: true });
  expect((await launcher.waitForExit()).code).toBe(0);

  const secrets = services.microsoft.secrets();
  expect(secrets.length).toBeGreaterThan(8);
  for (const file of filesBelow(dataDir(launcher))) {
    const bytes = readFileSync(file, 'latin1');
    for (const secret of secrets) expect(bytes.includes(secret), `${secret} in ${file}`).toBe(false);
  }
  expect(readFileSync(join(dataDir(launcher), 'accounts.dat'), 'latin1')).not.toContain('AdaBuilds');

  const again = await startSignedOut(startLauncher, { appData: launcher.appData });
  await again.document('main');
  // Selecting the active account changes nothing and replies the state with the accounts as they are stored.
  expect(await again.call('selectAccount', [ADA.uuid])).toMatchObject({
    account: { name: ADA.name, uuid: ADA.uuid },
    accounts: { active: ADA.uuid, accounts: [{ uuid: BO.uuid, name: BO.name }, { ...ADA }] },
  });
  expect(await again.call('selectAccount', [BO.uuid.toUpperCase()])).toMatchObject({ account: BO });
  expect(await again.call('removeAccount', [BO.uuid])).toMatchObject({
    account: ADA,
    accounts: { active: ADA.uuid, accounts: [ADA] },
  });
  expect(await again.call('logout')).toMatchObject({ account: null, accounts: { active: '', accounts: [] } });
});

test('each refusal of the services ends the sign-in with its own text and stores nothing', async ({
  startLauncher,
}) => {
  const launcher = await startSignedOut(startLauncher);
  const cases = [
    ['user-declines', 'Microsoft sign-in failed: The user has denied access to the scope requested.'],
    ['code-refused', 'Microsoft token exchange failed (HTTP 400): The code has expired.'],
    ['no-xbox', 'this Microsoft account has no Xbox profile yet - create one on xbox.com first'],
    ['child', 'child account: an adult has to add it to a Microsoft family first'],
    ['banned', 'this Xbox account is banned'],
    ['xsts-other', 'Xbox security login failed (HTTP 401)'],
    ['no-claims', 'Xbox security login failed (HTTP 200)'],
    [
      'minecraft-refuses',
      'Minecraft did not accept this Microsoft account; check Xbox privacy settings and Minecraft ownership',
    ],
    ['busy', 'too many sign-ins in a short time - wait a minute and try again'],
    [
      'no-licence',
      'this Microsoft account does not own Minecraft Java Edition (or has not picked a player name yet on minecraft.net)',
    ],
  ];
  for (const [refusal, text] of cases) {
    services.microsoft.refuse(refusal);
    const login = await signInAs(launcher, 'ada@example.test');
    expect(login, refusal).toMatchObject({ ok: false, error: text });
    expect(login.diagnostic, refusal).toMatchObject({ details: text });
  }
  expect(services.microsoft.violations).toEqual([]);
  expect(await launcher.call('state')).toMatchObject({ account: null, accounts: { active: '', accounts: [] } });
});

test('cancelling, closing the window and a second sign-in each end the waiting one as cancelled', async ({
  startLauncher,
}) => {
  const launcher = await startSignedOut(startLauncher);
  const ends = [
    ['the page cancels', () => launcher.call('loginCancel')],
    ['the user closes the window', () => launcher.send({ window: 'sign-in', close: true })],
    ['a second sign-in starts', () => launcher.call('loginStart')],
  ];
  for (const [how, end] of ends) {
    const { main, from, events } = await openSignIn(launcher);
    await end();
    expect(await nextLogin(main, events), how).toEqual({ ok: false, cancelled: true });
    await launcher.waitFor((line) => line.window === 'sign-in' && line.closed, { from });
  }

  // The second sign-in still waits, and the page itself may report the redirect through its message.
  const main = await launcher.document('main');
  const events = main.events.lines.length;
  const open = await launcher.waitFor((line) => line.window === 'sign-in' && 'open' in line, {
    from: (await launcher.connected()).lines.findLastIndex((line) => 'open' in line && line.window === 'sign-in'),
  });
  await launcher.message(services.microsoft.authorize(open.open, 'bo@example.test'), undefined, 'sign-in');
  expect(await nextLogin(main, events)).toEqual({ ok: true, ...BO });
});

// A start makes its sign-in the latest only once its request runs, so a cancel sent right behind it must not run
// first and end only the sign-in before. Nothing between the two can be held: the pair is sent many times over.
test('a cancel sent right behind a start ends that sign-in', async ({ startLauncher }) => {
  const launcher = await startSignedOut(startLauncher);
  const main = await launcher.document('main');
  for (let round = 0; round < 100; round++) {
    const events = main.events.lines.length;
    const replies = await Promise.all([launcher.request('loginStart'), launcher.request('loginCancel')]);
    expect(replies, `round ${round}`).toMatchObject([{ ok: true }, { ok: true }]);
    expect(await nextLogin(main, events), `round ${round}`).toEqual({ ok: false, cancelled: true });
  }
  expect(await launcher.call('state')).toMatchObject({ account: null, accounts: { accounts: [] } });
});

test('without a sign-in client id no window opens and no service is asked', async ({ startLauncher }) => {
  const launcher = await startSignedOut(startLauncher, { deployment: {} });
  await launcher.document('main');
  const reply = await launcher.request('loginStart');
  expect(reply.ok).toBe(false);
  expect(reply.error).toBe('Microsoft sign-in is off: deployment.json has no signInClientId');
  expect((await launcher.connected()).lines.some((line) => line.window === 'sign-in')).toBe(false);
  expect(services.requests).toEqual([]);
});

test('a cancel before the account is stored ends the sign-in with nothing changed, and one after it is too late', async ({
  startLauncher,
}) => {
  const launcher = await startSignedOut(startLauncher);
  await launcher.call('saveSettings', [{ launchMode: 'official' }]);
  // Each call after the redirect, held back while the page cancels: the code exchange, XSTS and the profile.
  for (const step of ['/oauth20_token.srf', '/xsts/authorize', '/minecraft/profile']) {
    const held = services.fault(step, { stall: true, times: 1 });
    const { main, open, events } = await openSignIn(launcher);
    await launcher.send({ window: 'sign-in', navigate: services.microsoft.authorize(open.open, 'ada@example.test') });
    await held.reached;
    expect(await launcher.request('loginCancel'), step).toMatchObject({ ok: true });
    held.release();
    expect(await nextLogin(main, events), step).toEqual({ ok: false, cancelled: true });
    expect(await launcher.call('state'), step).toMatchObject({
      account: null,
      accounts: { active: '', accounts: [] },
      config: { launchMode: 'official' },
    });
  }

  expect(await signInAs(launcher, 'ada@example.test')).toEqual({ ok: true, ...ADA });
  expect(await launcher.request('loginCancel')).toMatchObject({
    ok: false,
    error: 'too late to cancel: the Microsoft account was already added',
  });
  expect(await launcher.call('state')).toMatchObject({ account: ADA, config: { launchMode: 'direct' } });
  expect(services.microsoft.violations).toEqual([]);
});

// The session lock is held across the calls to the services; a switch of the account and the settings behind it in
// their lane must not wait for it.
const heldChecks = [
  { step: 'the profile check', path: '/minecraft/profile', before: () => {} },
  {
    step: 'a refresh',
    path: '/authentication/login_with_xbox',
    before: () => services.microsoft.expireMinecraftTokens(),
  },
];
for (const { step, path, before } of heldChecks) {
  test(`an account switch and a setting answer at once while ${step} of the account before is held`, async ({
    startLauncher,
  }) => {
    const launcher = await startSignedOut(startLauncher);
    const main = await launcher.document('main');
    expect(await signInAs(launcher, 'ada@example.test')).toMatchObject({ ok: true });
    await main.waitForEvent('chatSync', (data) => data.self?.uuid === ADA.uuid);
    expect(await signInAs(launcher, 'bo@example.test')).toMatchObject({ ok: true });
    // Bo's session is the one checked last, so Ada's is checked again once she is active.
    await main.waitForEvent('chatSync', (data) => data.self?.uuid === BO.uuid);

    before();
    const held = services.fault(path, { stall: true });
    // Ada's community login checks her session in the background, and the capes wait for that check.
    expect(await launcher.call('selectAccount', [ADA.uuid])).toMatchObject({ account: ADA });
    await held.reached;
    const capes = launcher.request('mcCapes');
    const switched = launcher.request('selectAccount', [BO.uuid]);
    const saved = await launcher.call('setExtra', ['fullscreen', true]);
    expect(saved).toMatchObject({ account: BO, config: { fullscreen: true } });
    expect((await switched).data).toMatchObject({ account: BO });
    const config = JSON.parse(readFileSync(join(dataDir(launcher), 'config.json'), 'utf8'));
    expect(config.fullscreen).toBe(true);

    held.release();
    // They ask for the capes of whichever account is active once the lock is theirs, and may end either way.
    await capes;
    // The check or refresh that ends after the switch stores Ada's tokens and leaves Bo active.
    expect(await launcher.call('state')).toMatchObject({
      account: BO,
      accounts: { active: BO.uuid, accounts: [ADA, BO] },
    });
  });
}
