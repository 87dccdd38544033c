import { spawnSync } from 'node:child_process';
import { appendFileSync, chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { deployedEnvironment, signIn } from './kit/stand_ins.js';

// The community chat end to end against the stand-in backend: the login that follows a Microsoft sign-in, the sync
// with its cursors, actions, a refused token, an offline start and a switch of accounts while a sync travels.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  expect(services.community.violations).toEqual([]);
  await services?.stop();
});

const ADA = '2f9c7a41b3e04d0f8a66c1d25e7b9f03';
const BO = '7d1e0b95c4a84f6e9b23d8a0f1c5e742';

function start(startLauncher, options = {}) {
  return startLauncher({ ...options, environment: deployedEnvironment(services) });
}

const logins = () => services.requestsTo('/auth/launcher').length;
const syncsOf = (uuid) => services.community.chat.syncs.filter((sync) => sync.uuid === uuid);

async function nextSync(main, test = () => true) {
  const from = main.events.lines.length;
  return (await main.events.waitFor((event) => event.type === 'chatSync' && test(event.data), { from })).data;
}

test('a sign-in logs the chat in; syncs raise their cursors, a send shows up, and a refused token logs in once more', async ({
  startLauncher,
}) => {
  const launcher = await start(startLauncher);
  const main = await launcher.document('main');
  const first = main.events.lines.length;
  await signIn(launcher, services, 'ada@example.test');
  await main.events.waitFor((event) => event.type === 'chatAuth' && event.data.loggedIn, { from: first });
  const synced = await main.waitForEvent('chatSync', (data) => data.self?.uuid === ADA);
  expect(synced.data.conversations.map((conv) => conv.title)).toEqual(['SkyeRunner', 'Arena squad']);
  expect(await launcher.call('chatState')).toMatchObject({ loggedIn: true, name: 'AdaBuilds', uuid: ADA });
  expect(syncsOf(ADA)[0]).toEqual({ uuid: ADA, client: 'app', booted: false, afterMsg: 0, afterEvent: 0 });

  const direct = synced.data.conversations[0].conv;
  const pending = nextSync(main, (data) => data.messages?.some((message) => message.text === 'see you at 8'));
  const sent = await launcher.call('chat', ['send', { conv: direct, text: 'see you at 8', reply: null }]);
  expect(sent.msg).toMatchObject({ conv: direct, text: 'see you at 8', from: { name: 'AdaBuilds' } });
  await pending;
  const later = syncsOf(ADA).at(-1);
  expect(later).toMatchObject({ booted: true, afterMsg: 2 });

  // Each sync asks only for what is newer than the last one.
  const again = nextSync(main);
  await launcher.call('chatVisible', [true]);
  await again;
  expect(syncsOf(ADA).at(-1)).toMatchObject({ booted: true, afterMsg: 3 });

  expect((await launcher.request('chat', ['sendx', {}])).error).toBe('unknown chat action "sendx"');
  const history = await launcher.call('chat', ['history', { conv: direct }]);
  expect(history.messages.map((message) => message.text)).toEqual([
    'gg last night :mace: rematch later?',
    'see you at 8',
  ]);

  // A refused token: the login goes, and exactly one new login takes its place, however many requests were refused.
  const before = logins();
  for (const token of [...services.community.logins.keys()]) services.community.revoke(token);
  const relogged = main.events.lines.length;
  await Promise.all([
    launcher.request('chat', ['read', { conv: direct }]),
    launcher.request('chat', ['friends/add', { name: 'Kestrel' }]),
  ]);
  await main.events.waitFor((event) => event.type === 'chatAuth' && event.data.loggedIn, { from: relogged });
  await nextSync(main, (data) => data.self?.uuid === ADA);
  expect(logins()).toBe(before + 1);
  expect(await launcher.call('setStatus', ['AFK'])).toBe('AFK');
  await expect.poll(() => services.community.presence.get(ADA)?.status).toBe('AFK');
});

// The backend takes the first post late. A launcher that posts the next ones beside it lets them arrive first, so the
// test waits for them before the backend takes the first; one that keeps them back says so in its log.
const statusRounds = [
  { chosen: ['AFK', 'ONLINE'], taken: ['AFK', 'ONLINE'] },
  // Of the statuses chosen while a post travels, only the last goes out after it.
  { chosen: ['AFK', 'ONLINE', 'DO_NOT_DISTURB'], taken: ['AFK', 'DO_NOT_DISTURB'] },
];
for (const { chosen, taken } of statusRounds) {
  test(`statuses chosen quickly (${chosen.join(', ')}) leave the backend at the last one`, async ({
    startLauncher,
  }) => {
    const launcher = await start(startLauncher);
    const main = await launcher.document('main');
    await signIn(launcher, services, 'ada@example.test');
    await main.waitForEvent('chatSync', (data) => data.self?.uuid === ADA);
    const posts = () => services.requestsTo('/presence').length;
    const before = posts();

    const held = services.community.chat.holdPresence();
    const [first, ...later] = chosen;
    expect(await launcher.call('setStatus', [first])).toBe(first);
    await held.reached;
    for (const status of later) expect(await launcher.call('setStatus', [status])).toBe(status);
    const log = join(launcher.appData, '.quarlix-launcher', 'logs', 'launcher.log');
    const waits = () => readFileSync(log, 'utf8').includes(`online status ${chosen.at(-1)} waits`);
    await expect.poll(() => posts() - before >= chosen.length || waits()).toBe(true);
    held.release();

    await expect.poll(() => services.community.presence.get(ADA)?.status).toBe(chosen.at(-1));
    await expect.poll(() => services.community.chat.statuses).toEqual(taken);
    expect((await launcher.call('state')).config.onlineStatus).toBe(chosen.at(-1));
  });
}

test('a status that the backend refuses is told as not sent, and the next one goes out', async ({ startLauncher }) => {
  const launcher = await start(startLauncher);
  const main = await launcher.document('main');
  await signIn(launcher, services, 'ada@example.test');
  await main.waitForEvent('chatSync', (data) => data.self?.uuid === ADA);
  services.fault('/presence', { status: 503, times: 1 });
  const toasts = main.events.lines.length;
  expect(await launcher.call('setStatus', ['AFK'])).toBe('AFK');
  const told = await main.events.waitFor(
    (event) => event.type === 'toast' && String(event.data.text).startsWith('Your friends may still see'),
    { from: toasts },
  );
  expect(told.data.kind).toBe('error');
  expect(await launcher.call('setStatus', ['DO_NOT_DISTURB'])).toBe('DO_NOT_DISTURB');
  await expect.poll(() => services.community.presence.get(ADA)?.status).toBe('DO_NOT_DISTURB');
});

test('a start without network shows the saved chat until a sync succeeds', async ({ startLauncher }) => {
  const launcher = await start(startLauncher);
  await signIn(launcher, services, 'ada@example.test');
  const main = await launcher.document('main');
  await main.waitForEvent('chatSync', (data) => data.self?.uuid === ADA);
  await launcher.endSession();
  await launcher.waitForExit();

  services.offline(true);
  const again = await start(startLauncher, { appData: launcher.appData });
  const offline = await again.document('main');
  const replay = await offline.waitForEvent('chatSync', (data) => data.offline === true);
  expect(replay.data).toMatchObject({ self: { uuid: ADA }, messages: [], events: [] });
  expect(replay.data.conversations.map((conv) => conv.title)).toEqual(['SkyeRunner', 'Arena squad']);
  expect(replay.data.savedAt).toBeGreaterThan(0);
  expect('typing' in replay.data).toBe(false);
  await offline.waitForEvent('chatError', (text) => text.startsWith('Mirn backend not reachable'));

  services.offline(false);
  const live = offline.events.lines.length;
  await again.call('chatVisible', [true]);
  const back = await offline.events.waitFor((event) => event.type === 'chatSync' && !event.data.offline, {
    from: live,
  });
  expect(back.data.self.uuid).toBe(ADA);
});

test('switching accounts while a sync travels shows nothing of the account before', async ({ startLauncher }) => {
  const launcher = await start(startLauncher);
  const main = await launcher.document('main');
  await signIn(launcher, services, 'bo@example.test');
  await main.waitForEvent('chatSync', (data) => data.self?.uuid === BO);
  await signIn(launcher, services, 'ada@example.test');
  await main.waitForEvent('chatSync', (data) => data.self?.uuid === ADA);

  const release = services.community.chat.holdSync();
  const held = syncsOf(ADA).length;
  await launcher.call('chatVisible', [true]);
  await expect.poll(() => syncsOf(ADA).length).toBeGreaterThan(held);
  const switched = main.events.lines.length;
  await launcher.call('selectAccount', [BO]);
  release();
  await main.events.waitFor((event) => event.type === 'chatSync' && event.data.self?.uuid === BO, { from: switched });
  await launcher.call('chatVisible', [true]);
  await nextSync(main, (data) => data.self?.uuid === BO);
  const after = main.events.lines.slice(switched).filter((event) => event.type === 'chatSync');
  expect(after.filter((event) => event.data.self?.uuid !== BO)).toEqual([]);
  expect(await launcher.call('chatState')).toMatchObject({ loggedIn: true, uuid: BO });
});

test("the client mod's saved logins: the newest the backend still takes, each token once, known backends only", async ({
  startLauncher,
}) => {
  const appData = test.info().outputPath(`App Daten ${Math.random().toString(36).slice(2)} ü`);
  const profiles = [0, 1, 2, 3].map((index) => ({
    id: `other-${index}`,
    name: `Other ${index}`,
    mcVersion: '1.21.11',
  }));
  mkdirSync(join(appData, '.quarlix-launcher'), { recursive: true });
  writeFileSync(join(appData, '.quarlix-launcher', 'config.json'), JSON.stringify({ profiles }));
  const launcher = await start(startLauncher, { appData });
  services.fault('/auth/launcher', { status: 503 });
  await signIn(launcher, services, 'ada@example.test');
  await launcher.call('chatLogout');
  const hour = 3_600_000;
  const now = Date.now();
  const data = join(launcher.appData, '.quarlix-launcher');
  const good = services.community.issueToken(ADA, 'AdaBuilds');
  const stale = 'ab'.repeat(24);
  const save = (folder, login) => {
    mkdirSync(join(folder, 'config'), { recursive: true });
    writeFileSync(join(folder, 'config', 'quarlix-backend.json'), JSON.stringify({ name: 'ignored', ...login }));
  };
  save(join(data, 'instances', 'quarlix'), {
    token: good,
    uuid: '2F9C7A41-B3E0-4D0F-8A66-C1D25E7B9F03',
    expires: now + hour,
    url: 'https://backend.quarlix.test/',
  });
  save(join(launcher.appData, '.minecraft'), { token: stale, uuid: ADA, expires: now + 2 * hour });
  const others = [
    { token: 'cd'.repeat(24), uuid: BO, expires: now + 3 * hour },
    { token: 'ef'.repeat(24), uuid: ADA, expires: now + 30_000 },
    { token: '12'.repeat(24), uuid: ADA, expires: now + 4 * hour, url: 'https://elsewhere.test' },
    { token: good, uuid: ADA, expires: now + hour },
  ];
  for (const [index, login] of others.entries()) save(join(data, 'instances', `other-${index}`), login);

  expect(await launcher.call('chatImport')).toMatchObject({
    loggedIn: true,
    name: 'AdaBuilds',
    uuid: expect.any(String),
  });
  // The sign-in's own attempt may have found the files too; either way the order and the set are the same.
  const tried = [...new Set(services.requestsTo('/sync').map((request) => request.headers.authorization))];
  expect(tried).toEqual([`Bearer ${stale}`, `Bearer ${good}`]);
  await expect
    .poll(() => readFileSync(join(data, 'logs', 'launcher.log'), 'utf8'))
    .toContain('ignored a saved client login that points to an unknown backend');

  await launcher.call('chatLogout');
  services.community.revoke(good);
  expect((await launcher.request('chatImport')).error).toBe('not logged in');
});

test("the shop takes over the client mod's saved login before it makes a certificate login", async ({
  startLauncher,
}) => {
  const launcher = await start(startLauncher);
  services.fault('/auth/launcher', { status: 503 });
  await signIn(launcher, services, 'ada@example.test');
  await launcher.call('chatLogout');
  const good = services.community.issueToken(ADA, 'AdaBuilds');
  const folder = join(launcher.appData, '.quarlix-launcher', 'instances', 'quarlix', 'config');
  mkdirSync(folder, { recursive: true });
  writeFileSync(
    join(folder, 'quarlix-backend.json'),
    JSON.stringify({ token: good, uuid: ADA, expires: Date.now() + 3_600_000 }),
  );

  expect(await launcher.call('shopState')).toMatchObject({ coins: expect.any(Number) });
  expect(services.requestsTo('/shop').map((request) => request.headers.authorization)).toEqual([`Bearer ${good}`]);
  expect(services.requestsTo('/auth/challenge')).toEqual([]);
  // It is the community login from now on.
  expect(await launcher.call('chatState')).toMatchObject({ loggedIn: true, name: 'AdaBuilds' });
});

/** Makes the file impossible to delete, also for root; gives the undo, or nothing when the system cannot. */
function pinFile(file) {
  if (spawnSync('chattr', ['+i', file]).status === 0) return () => spawnSync('chattr', ['-i', file]);
  if (process.getuid?.() === 0) return undefined;
  chmodSync(dirname(file), 0o555);
  return () => chmodSync(dirname(file), 0o755);
}

test('a pairing code keeps a good login unless it is one for this player, and a failed logout stays logged out', async ({
  startLauncher,
  project,
}) => {
  const launcher = await start(startLauncher);
  await signIn(launcher, services, 'ada@example.test');
  const main = await launcher.document('main');
  await main.waitForEvent('chatSync', (data) => data.self?.uuid === ADA);
  const { chat } = services.community;

  expect((await launcher.request('chatPair', ['12 34 5'])).error).toBe(
    'the code has 6 digits - type /zorvapp in game to get one',
  );
  const foreign = chat.pairingCode(BO, 'BoMines');
  expect((await launcher.request('chatPair', [` ${foreign.slice(0, 3)} ${foreign.slice(3)} `])).error).toBe(
    'the Quarlix backend did not accept this account',
  );
  expect(await launcher.call('chatState')).toMatchObject({ loggedIn: true, uuid: ADA });
  expect(services.requestsTo('/app/pair').map((request) => request.json())).toEqual([{ code: foreign }]);
  expect(await launcher.call('chatPair', [chat.pairingCode(ADA, 'AdaBuilds')])).toMatchObject({
    loggedIn: true,
    name: 'AdaBuilds',
  });

  test.skip(project.platform !== 'linux', 'the file is pinned through the Linux file system');
  const unpin = pinFile(join(launcher.appData, '.quarlix-launcher', 'backend.dat'));
  test.skip(!unpin, 'this system cannot keep a file from being deleted');
  try {
    const logout = await launcher.request('chatLogout');
    expect(logout.ok).toBe(false);
    expect(await launcher.call('chatState')).toMatchObject({ loggedIn: false });
    expect(await launcher.call('chatState')).toMatchObject({ loggedIn: false });
  } finally {
    unpin();
  }
});

// Each way to a login, held back by the backend until the player has signed out of the account that asked for it.
const heldLogins = [
  { way: 'the Microsoft account', path: '/auth/launcher', ask: () => ['chatAuto'] },
  {
    way: 'a pairing code',
    path: '/app/pair',
    ask: () => ['chatPair', [services.community.chat.pairingCode(ADA, 'AdaBuilds')]],
  },
  {
    way: "the client mod's saved login",
    path: '/sync',
    ask: (data) => {
      const token = services.community.issueToken(ADA, 'AdaBuilds');
      const folder = join(data, 'instances', 'quarlix', 'config');
      mkdirSync(folder, { recursive: true });
      writeFileSync(
        join(folder, 'quarlix-backend.json'),
        JSON.stringify({ token, uuid: ADA, expires: Date.now() + 3_600_000 }),
      );
      return ['chatImport'];
    },
  },
];
for (const { way, path, ask } of heldLogins) {
  test(`a login through ${way} that arrives after the sign-out is not kept`, async ({ startLauncher }) => {
    const launcher = await start(startLauncher);
    await signIn(launcher, services, 'ada@example.test');
    const main = await launcher.document('main');
    await main.waitForEvent('chatSync', (data) => data.self?.uuid === ADA);
    await launcher.call('chatLogout');
    const data = join(launcher.appData, '.quarlix-launcher');

    const held = services.fault(path, { stall: true, times: 1 });
    const [method, args] = ask(data);
    const asked = launcher.request(method, args);
    await held.reached;
    expect((await launcher.call('logout')).account).toBeNull();
    held.release();
    expect((await asked).ok).toBe(false);
    expect(await launcher.call('chatState')).toMatchObject({ loggedIn: false });
    expect(existsSync(join(data, 'backend.dat'))).toBe(false);
  });
}

test('crash and bug reports reach the backend without tokens or paths, and the chat can log out', async ({
  startLauncher,
}) => {
  const launcher = await start(startLauncher);
  await signIn(launcher, services, 'ada@example.test');
  const main = await launcher.document('main');
  await main.waitForEvent('chatSync', (data) => data.self?.uuid === ADA);

  const secret = services.microsoft.secrets().find((value) => value.startsWith('mc-'));
  const backendToken = [...services.community.logins.keys()][0];
  const logs = join(launcher.appData, '.quarlix-launcher', 'logs');
  mkdirSync(join(logs, 'crashes'), { recursive: true });
  const planted = `{"accessToken":"${secret}"} Authorization: Bearer ${backendToken} at C:\\Users\\Ada\\AppData\\x.json`;
  writeFileSync(join(logs, 'crashes', 'launcher-1.txt'), `Exception in thread main\n${planted}\n`);
  writeFileSync(
    join(logs, 'crashes', 'pending.json'),
    JSON.stringify({
      kind: 'panic',
      summary: 'failed at C:\\Users\\Ada\\game',
      file: join(logs, 'crashes', 'launcher-1.txt'),
      at: 1,
    }),
  );
  expect((await launcher.call('crashPending')).text).toContain(planted);
  await launcher.call('crashSend', ['  it crashed when I pressed Play  ']);
  // The lines about the bug are the newest; a long tail loses its start, not them.
  appendFileSync(join(logs, 'launcher.log'), `${'older line\n'.repeat(4000)}${planted}\nthe map screen stayed black\n`);
  await launcher.call('bugSend', ['exploit', 'The map does not open']);
  expect((await launcher.request('bugSend', ['Other', ' short '])).error).toBe(
    'Please describe the problem in a few words',
  );

  const [crash, bug] = services.community.chat.reports;
  expect(crash).toMatchObject({ type: 'Other', connected: 'Launcher', server: 'launcher', available: true });
  expect(crash.description).toMatch(/^\[Launcher [^\]]+\] failed at \[redacted\]\nit crashed when I pressed Play$/);
  expect(crash.log).toContain('Exception in thread main');
  expect(bug.type).toBe('Other');
  expect(bug.description).toContain('The map does not open');
  expect(bug.log).toContain('the map screen stayed black');
  for (const report of [crash, bug]) {
    expect(report.log).toContain('[redacted]');
    expect(report.log).not.toContain(secret);
    expect(report.log).not.toContain(backendToken);
    expect(report.log).not.toContain('C:\\Users');
  }
  expect(await launcher.call('crashPending')).toBeNull();

  expect(await launcher.call('chatLogout')).toMatchObject({ loggedIn: false });
  expect((await launcher.request('bugSend', ['Other', 'long enough text'])).error).toBe(
    'not connected to the Quarlix chat',
  );
});

test('without a backend the chat stays quiet', async ({ startLauncher }) => {
  const { backendUrl, ...withoutBackend } = services.deployment;
  const launcher = await startLauncher({
    environment: deployedEnvironment(services, withoutBackend),
  });
  await signIn(launcher, services, 'ada@example.test');
  await launcher.advanceClock(65_000);
  expect(await launcher.call('chatState')).toEqual({ loggedIn: false, backendUrl: '' });
  expect((await launcher.request('chatAuto')).error).toMatch(/^Could not connect automatically/);
  expect(services.requestsTo('backend.quarlix.test')).toEqual([]);
});
