import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { freePort } from './kit/ports.js';
import { deployedEnvironment } from './kit/stand_ins.js';

// Local game servers against the stand-in catalogue, Paper and Fabric services, run as the stand-in server on a
// real JVM: records and folders, the start of each kind, the console, and every way a server ends.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services?.stop();
});

const dataDir = (launcher) => join(launcher.appData, '.quarlix-launcher');
const serverDir = (launcher, id) => join(dataDir(launcher), 'servers', id);

function startWithServices(startLauncher, config) {
  const appData = test.info().outputPath(`App Daten ${Math.random().toString(36).slice(2)} ü`);
  if (config) {
    mkdirSync(join(appData, '.quarlix-launcher'), { recursive: true });
    writeFileSync(join(appData, '.quarlix-launcher', 'config.json'), JSON.stringify(config));
  }
  return startLauncher({ appData, environment: deployedEnvironment(services) });
}

/** Follows one server's page events from now on. */
async function watch(launcher, id) {
  const { events } = await launcher.document();
  const from = events.lines.length;
  const mine = (type) => events.lines.slice(from).filter((e) => e.type === type && e.data.id === id);
  return {
    lines: () => mine('serverLog').map((e) => e.data.line),
    states: () => mine('serverState').map((e) => e.data.state),
    toasts: () =>
      events.lines
        .slice(from)
        .filter((e) => e.type === 'toast')
        .map((e) => e.data),
    line: (test, what = `a console line of ${id}`) =>
      events.waitFor((e) => e.type === 'serverLog' && e.data.id === id && test(e.data.line), { from, what }),
    state: (state) =>
      events.waitFor((e) => e.type === 'serverState' && e.data.id === id && e.data.state === state, {
        from,
        what: `${id} to be "${state}"`,
      }),
  };
}

/** Creates a server with its script and starts it; gives its watch once it is running. */
async function createAndStart(launcher, { name, type = 'vanilla', script = '', running = true }) {
  const list = await launcher.call('createServer', [name, type, await freePort(), 1024, true]);
  const server = list.servers.at(-1);
  writeFileSync(join(serverDir(launcher, server.id), 'standin-server.txt'), script);
  const seen = await watch(launcher, server.id);
  expect(await launcher.call('startServer', [server.id])).toBeNull();
  if (running) await seen.state('running');
  return { server, seen };
}

const pidIn = (lines, pattern) => Number(lines.map((line) => pattern.exec(line)?.[1]).find(Boolean));
const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};
const killLeftover = (pid) => alive(pid) && process.kill(pid, 'SIGKILL');

test('servers are created by the rules of the list, pinned, removed with their folder kept, and refused clearly @system', async ({
  startLauncher,
}) => {
  const launcher = await startWithServices(startLauncher);
  const empty = await launcher.call('servers');
  expect(empty.servers).toEqual([]);
  expect(typeof empty.lan).toBe('string');

  for (const [args, error] of [
    [['   ', 'paper', 0, 2048, false], 'please enter a name'],
    [['A', 'Paper', 0, 2048, true], 'unknown server type'],
    [['A', 'paper', 0, 2048, false], 'you have to accept the Minecraft EULA to host a server'],
    [['A', 'paper', 80, 2048, true], 'the port must be between 1024 and 65535'],
    [['A', 'paper', 70000, 2048, true], 'the port must be between 1024 and 65535'],
  ])
    expect((await launcher.request('createServer', args)).error, JSON.stringify(args)).toBe(error);

  await launcher.call('createServer', ['  My Server!  ', 'paper', 0, 512, true]);
  await launcher.call('createServer', ['My Server!', 'fabric', 0, 100000, true]);
  await launcher.call('createServer', [
    'My Server! with a name far longer than it may be',
    'vanilla',
    65535,
    4096,
    true,
  ]);
  const { servers } = await launcher.call('servers');
  expect(servers.map(({ id, name, port, memoryMb, state }) => [id, name, port, memoryMb, state])).toEqual([
    ['my_server_', 'My Server!', 25565, 2048, ''],
    ['my_server_-2', 'My Server!', 25566, 100000, ''],
    ['my_server__with_a_name_far_longe', 'My Server! with a name far longe', 65535, 4096, ''],
  ]);
  expect(Object.keys(servers[0])).toEqual([
    'id',
    'name',
    'type',
    'mcVersion',
    'port',
    'memoryMb',
    'pinned',
    'created',
    'state',
  ]);
  expect(servers[0]).toMatchObject({ type: 'paper', mcVersion: '1.21.11', pinned: false });
  const folder = serverDir(launcher, 'my_server_');
  expect(readFileSync(join(folder, 'eula.txt'), 'utf8')).toMatch(
    /^# accepted in the Quarlix Launcher \(https:\/\/.+\)\neula=true\n$/,
  );
  expect(readFileSync(join(folder, 'server.properties'), 'utf8')).toBe('server-port=25565\nmotd=My Server!\n');

  expect((await launcher.call('pinServer', ['my_server_-2', true])).servers[1].pinned).toBe(true);
  expect((await launcher.call('pinServer', ['nobody', true])).servers).toHaveLength(3);
  expect((await launcher.request('deleteServer', ['nobody'])).error).toBe('unknown server');
  expect((await launcher.request('openServerFolder', ['nobody'])).error).toBe('unknown server');

  // The folder outlives the record; a new server of that name takes it over with its files, on its own port.
  writeFileSync(join(folder, 'server.properties'), 'motd=Old\r\nserver-port=25565\r\nlevel-name=saved\r\n');
  writeFileSync(join(folder, 'old-world.txt'), 'kept');
  expect((await launcher.call('deleteServer', ['my_server_'])).servers.map(({ id }) => id)).toEqual([
    'my_server_-2',
    'my_server__with_a_name_far_longe',
  ]);
  await launcher.call('createServer', ['My Server!', 'vanilla', 30123, 2048, true]);
  expect(readFileSync(join(folder, 'server.properties'), 'utf8')).toBe(
    'motd=Old\nserver-port=30123\nlevel-name=saved\n',
  );
  expect(readFileSync(join(folder, 'old-world.txt'), 'utf8')).toBe('kept');
  const saved = JSON.parse(readFileSync(join(dataDir(launcher), 'config.json'), 'utf8')).servers;
  expect(saved.map(({ id }) => id)).toEqual(['my_server_-2', 'my_server__with_a_name_far_longe', 'my_server_']);

  // A file that cannot be written fails the request and adds no record; a settings file that cannot be saved fails
  // the pin too.
  mkdirSync(join(dataDir(launcher), 'servers', 'blocked', 'eula.txt'), { recursive: true });
  expect((await launcher.request('createServer', ['Blocked', 'paper', 0, 2048, true])).ok).toBe(false);
  expect((await launcher.call('servers')).servers.map(({ id }) => id)).not.toContain('blocked');
  const temporary = join(dataDir(launcher), 'config.json.tmp');
  mkdirSync(join(temporary, 'in the way'), { recursive: true });
  expect((await launcher.request('pinServer', ['my_server_', true])).ok).toBe(false);
  rmSync(temporary, { recursive: true });
});

test('a start on a taken port and a record of an unknown type fail clearly and run nothing @system', async ({
  startLauncher,
}) => {
  const taken = createServer();
  await new Promise((resolve) => taken.listen(0, '0.0.0.0', resolve));
  const { port } = taken.address();
  try {
    const launcher = await startWithServices(startLauncher, {
      servers: [
        { id: 'busy', name: 'Busy', type: 'paper', mcVersion: '1.21.11', port, memoryMb: 2048 },
        { id: 'odd', name: 'Odd', type: '../../odd', mcVersion: '1.21.11', port: port + 1, memoryMb: 2048 },
      ],
    });
    const busy = await watch(launcher, 'busy');
    await launcher.call('startServer', ['busy']);
    await busy.state('');
    expect(busy.states()).toEqual(['starting', '']);
    expect(busy.lines()).toEqual([`[Launcher] port ${port} is already in use`]);
    await expect.poll(() => busy.toasts()).toContainEqual({ kind: 'error', text: `port ${port} is already in use` });
    expect(services.requestsTo('papermc.io')).toHaveLength(0);

    const odd = await watch(launcher, 'odd');
    await launcher.call('startServer', ['odd']);
    await expect.poll(() => odd.toasts()).toContainEqual({ kind: 'error', text: 'unknown server type' });
    expect(odd.states()).toEqual([]);
    expect((await launcher.call('servers')).servers.map(({ state }) => state)).toEqual(['', '']);
  } finally {
    taken.close();
  }
});

test('each kind starts from its own service, takes a command, stops, and a second start fetches nothing', async ({
  startLauncher,
}) => {
  const launcher = await startWithServices(startLauncher);
  const jarRequests = () => [
    ...services.requestsTo('piston-data.mojang.com').filter((r) => r.path.endsWith('/server.jar')),
    ...services.requestsTo('papermc.io'),
    ...services.requestsTo('/server/jar'),
    ...services.requestsTo('/v2/versions/installer'),
  ];
  for (const type of ['vanilla', 'paper', 'fabric']) {
    const { server, seen } = await createAndStart(launcher, { name: `World ${type}`, type });
    expect(seen.lines()[0]).toBe(`Downloading the ${type} server 1.21.11\u2026`);
    expect(seen.lines()[1]).toBe(`[Launcher] Started World ${type} on port ${server.port}`);
    expect(seen.lines().find((line) => line.includes('Starting '))).toContain(
      `Starting ${type} server version 1.21.11`,
    );
    expect(seen.states()).toEqual(['starting', 'running']);
    expect((await launcher.call('servers')).servers.find(({ id }) => id === server.id).state).toBe('running');
    expect((await launcher.request('deleteServer', [server.id])).error).toBe('stop the server first');

    expect(await launcher.call('serverCommand', [server.id, '  //say hi  '])).toBeNull();
    await seen.line((line) => line.endsWith('[Server] hi'));
    expect(seen.lines()).toContain('> say hi');
    expect(await launcher.call('serverCommand', [server.id, ' / '])).toBeNull();
    const ring = await launcher.call('serverConsole', [server.id]);
    expect(ring.slice(0, 2)).toEqual(seen.lines().slice(0, 2));

    await launcher.call('stopServer', [server.id]);
    await seen.state('');
    expect(seen.states()).toEqual(['starting', 'running', 'stopping', '']);
    expect(seen.lines().at(-1)).toBe('[Launcher] Server stopped');
    expect(await launcher.call('serverConsole', [server.id])).toBeNull();
    expect((await launcher.request('serverCommand', [server.id, 'say late'])).error).toBe('the server is not running');

    const fetched = jarRequests().length;
    const again = await createAndStartAgain(launcher, server.id);
    expect(again.lines().some((line) => line.startsWith('Downloading'))).toBe(false);
    await launcher.call('stopServer', [server.id]);
    await again.state('');
    expect(jarRequests()).toHaveLength(fetched);

    // Removing the server keeps its world.
    await launcher.call('deleteServer', [server.id]);
    expect(readFileSync(join(serverDir(launcher, server.id), 'world', 'level.dat'), 'utf8')).toBe(`a world of ${type}`);
  }
  // Fabric's server comes from the first stable installer, Paper's from the newer interface alone.
  expect(services.requestsTo('/server/jar').map((r) => r.path)).toEqual([
    '/v2/versions/loader/1.21.11/0.19.3/1.1.0/server/jar',
  ]);
  expect(services.requestsTo('api.papermc.io')).toHaveLength(0);
});

async function createAndStartAgain(launcher, id) {
  const seen = await watch(launcher, id);
  await launcher.call('startServer', [id]);
  await seen.state('running');
  return seen;
}

test('Paper falls back to the older interface, and a jar that fails its digest is removed and never runs', async ({
  startLauncher,
}) => {
  const launcher = await startWithServices(startLauncher);
  services.papermc.older = true;
  services.fault('fill.papermc.io', { status: 503, body: 'down', times: 1 });
  const { server } = await createAndStart(launcher, { name: 'Fallback', type: 'paper' });
  expect(services.requestsTo('api.papermc.io').map((r) => r.path)).toEqual([
    '/v2/projects/paper/versions/1.21.11/builds',
    '/v2/projects/paper/versions/1.21.11/builds/60/downloads/paper-1.21.11-60.jar',
  ]);
  await launcher.call('stopServer', [server.id]);

  services.fault('fill-data.papermc.io', { corrupt: true });
  const list = await launcher.call('createServer', ['Spoilt', 'paper', await freePort(), 2048, true]);
  const spoilt = list.servers.at(-1).id;
  const seen = await watch(launcher, spoilt);
  await launcher.call('startServer', [spoilt]);
  await seen.state('');
  expect(seen.lines()).toEqual([
    'Downloading the paper server 1.21.11\u2026',
    '[Launcher] checksum mismatch for paper-server.jar',
  ]);
  await expect
    .poll(() => seen.toasts())
    .toContainEqual({ kind: 'error', text: 'checksum mismatch for paper-server.jar' });
  expect(existsSync(join(serverDir(launcher, spoilt), 'paper-server.jar'))).toBe(false);
  // The older interface is not asked when the newer one named a download.
  expect(services.requestsTo('api.papermc.io')).toHaveLength(2);
});

test('a stop before the process exists ends the start quietly, and one before the ready line is not overruled', async ({
  startLauncher,
}) => {
  const launcher = await startWithServices(startLauncher);
  const stall = services.fault('/server.jar', { stall: true });
  const list = await launcher.call('createServer', ['Early', 'vanilla', await freePort(), 2048, true]);
  const { id } = list.servers[0];
  const seen = await watch(launcher, id);
  await launcher.call('startServer', [id]);
  await stall.reached;
  await launcher.call('stopServer', [id]);
  stall.release();
  await seen.state('');
  expect(seen.states()).toEqual(['starting', 'stopping', '']);
  expect(seen.lines().at(-1)).toBe('[Launcher] Server stopped');
  expect(seen.lines().some((line) => line.includes('Started'))).toBe(false);
  expect(seen.toasts()).toEqual([]);
  expect(await launcher.call('serverConsole', [id])).toBeNull();

  const slow = await createAndStart(launcher, { name: 'Slow', script: 'slow:1500', running: false });
  await slow.seen.line((line) => line.startsWith('[Launcher] Started'));
  await launcher.call('stopServer', [slow.server.id]);
  await slow.seen.state('');
  expect(slow.seen.states()).toEqual(['starting', 'stopping', '']);
  expect(slow.seen.lines().slice(-3)).toEqual([
    expect.stringMatching(/Done \(/),
    expect.stringMatching(/Stopping the server$/),
    '[Launcher] Server stopped',
  ]);
});

test('a server that ignores "stop" is ended with its children 45 s later, and one that reads nothing blocks nothing', async ({
  startLauncher,
}) => {
  const launcher = await startWithServices(startLauncher);
  const stubborn = await createAndStart(launcher, { name: 'Stubborn', script: 'ignore-stop child' });
  const deaf = await createAndStart(launcher, { name: 'Deaf', script: 'deaf' });
  const pids = [stubborn, deaf]
    .flatMap(({ seen }) => [
      pidIn(seen.lines(), /as process (\d+)/),
      pidIn(seen.lines(), /Started child process (\d+)/),
    ])
    .filter(Boolean);
  expect(pids).toHaveLength(3);
  try {
    // More than a pipe holds: the writes stay blocked while the server does not read.
    const pending = Array.from({ length: 40 }, () =>
      launcher.request('serverCommand', [deaf.server.id, `say ${'x'.repeat(4000)}`], { timeout: 120000 }),
    );
    await launcher.call('stopServer', [stubborn.server.id]);
    await launcher.call('stopServer', [deaf.server.id]);
    await stubborn.seen.line((line) => line.endsWith('Not stopping'));
    expect((await launcher.call('servers')).servers.map(({ state }) => state)).toEqual(['stopping', 'stopping']);
    expect(await launcher.call('serverConsole', [deaf.server.id])).toContain(`> say ${'x'.repeat(4000)}`);

    await launcher.advanceClock(44000);
    expect(pids.every(alive)).toBe(true);
    await launcher.advanceClock(1000);
    await stubborn.seen.state('');
    await deaf.seen.state('');
    await expect.poll(() => pids.filter(alive)).toEqual([]);
    expect(stubborn.seen.lines().at(-1)).toMatch(/^\[Launcher\] Server stopped: exit status \d+$/);
    // The writes that waited fail once the server is gone, or went through before the pipe filled.
    const replies = await Promise.all(pending);
    expect(replies.some((reply) => !reply.ok)).toBe(true);
  } finally {
    pids.forEach(killLeftover);
  }
});

test('quitting stops every server and waits for them, at most 20 s', async ({ startLauncher }) => {
  const launcher = await startWithServices(startLauncher);
  const first = await createAndStart(launcher, { name: 'First' });
  const second = await createAndStart(launcher, { name: 'Second' });
  const deaf = await createAndStart(launcher, { name: 'Deaf', script: 'deaf' });
  const pid = (seen) => pidIn(seen.lines(), /as process (\d+)/);
  const pids = [first, second, deaf].map(({ seen }) => pid(seen));
  try {
    let ended = false;
    launcher.exited.then(() => {
      ended = true;
    });
    // The page hears nothing more once the window is gone, so the processes tell.
    await launcher.send({ window: 'main', close: true });
    await expect.poll(() => [pids[0], pids[1]].filter(alive)).toEqual([]);
    expect(alive(pids[2])).toBe(true);
    expect(ended).toBe(false);
    await launcher.advanceClock(20000);
    expect((await launcher.waitForExit()).code).toBe(0);
    // The server that took no notice outlives the launcher, as it may be saving its world.
    expect([pids[0], pids[1]].filter(alive)).toEqual([]);
    expect(alive(pids[2])).toBe(true);
  } finally {
    pids.forEach(killLeftover);
  }
});

test('a crash, invalid UTF-8 and a flood of lines keep the console within its caps', async ({ startLauncher }) => {
  const launcher = await startWithServices(startLauncher);
  const { server, seen } = await createAndStart(launcher, {
    name: 'Loud',
    script: 'bad-utf8 long:100000 flood:1000 crash',
    running: false,
  });
  await seen.state('');
  const lines = seen.lines();
  expect(lines).toContain('bad \uFFFD\uFFFD end');
  expect(Math.max(...lines.map((line) => line.length))).toBeLessThanOrEqual(65536);
  expect(lines.filter((line) => /^x+$/.test(line)).join('')).toHaveLength(100000);
  expect(lines).toContain('flood line 1000');
  expect(lines.at(-1)).toBe('[Launcher] Server stopped: exit status 3');
  expect(lines.at(-2)).toContain('the stand-in crashed');
  expect(seen.states()).toEqual(['starting', 'running', '']);
  expect(await launcher.call('serverConsole', [server.id])).toBeNull();
});

test('the console ring holds the newest 600 lines, oldest first', async ({ startLauncher }) => {
  const launcher = await startWithServices(startLauncher);
  const { server } = await createAndStart(launcher, { name: 'Ring', script: 'flood:700' });
  const ring = await launcher.call('serverConsole', [server.id]);
  expect(ring).toHaveLength(600);
  expect(ring.at(-1)).toMatch(/Done \(.*For help, type/);
  const floods = ring.filter((line) => line.startsWith('flood line '));
  expect(floods.at(-1)).toBe('flood line 700');
  expect(Number(floods[0].split(' ').at(-1)) + floods.length - 1).toBe(700);
  await launcher.call('stopServer', [server.id]);
});
