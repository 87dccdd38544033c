import { frame, statusAnswer, varint } from '../services/game-servers.js';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { deployedEnvironment } from './kit/stand_ins.js';

// The server-list ping against raw game servers on loopback: what it sends, how it reads broken, slow and hostile
// answers, and the server lists that ping many servers at once.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services.stop();
});

async function start(startLauncher) {
  return startLauncher({ environment: deployedEnvironment(services) });
}

const servers = () => services.gameServers.servers;
const offline = { online: false, players: 0, maxPlayers: 0, version: '', motd: '', pingMs: 0, favicon: '' };
const png = `data:image/png;base64,${'A'.repeat(64)}`;

test('a ping sends one handshake and status request and reads the answer in any fragments @system', async ({
  startLauncher,
}) => {
  const launcher = await start(startLauncher);
  const status = {
    version: { name: 'Paper 1.21.11' },
    players: { online: -3, max: 2.5 },
    description: { text: '§aHello ', extra: [{ text: '§', extra: ['lWorld'] }, '!'] },
    favicon: png,
  };
  const { address, port } = await services.gameServers.add('fragments', {
    status,
    // A byte at a time, each in its own packet.
    answer: async (socket) => {
      for (const byte of statusAnswer(status)) {
        socket.write(Buffer.from([byte]));
        await new Promise((done) => setTimeout(done, 1));
      }
      socket.end();
    },
  });
  const reply = await launcher.call('serverStatus', [address]);
  expect(reply).toEqual({
    online: true,
    players: -3,
    maxPlayers: 0,
    version: 'Paper 1.21.11',
    motd: 'Hello World!',
    pingMs: expect.any(Number),
    favicon: png,
  });
  expect(Object.keys(reply)).toEqual(['online', 'players', 'maxPlayers', 'version', 'motd', 'pingMs', 'favicon']);
  expect(servers().fragments.handshakes).toEqual([
    { id: 0, protocol: -1, address: '127.0.0.1', port, state: 1, request: [1, 0], chunks: 1 },
  ]);

  // No address: the community's own server.
  expect(await launcher.call('serverStatus', [''])).toMatchObject({ online: true, motd: 'Quarlix network' });
});

test('broken, oversized, silent and deeply nested answers end offline or empty, and nothing hangs @system', async ({
  startLauncher,
}) => {
  const launcher = await start(startLauncher);
  const raw = (bytes) => (socket) => socket.end(bytes);
  const nested = `${'{"extra":['.repeat(5000)}${']}'.repeat(5000)}`;
  const cases = [
    ['string length 0', raw(frame(0, varint(0)))],
    ['string length over 1 MiB', raw(Buffer.concat([varint(1048580), varint(0), varint(1048577)]))],
    ['a VarInt of six bytes', raw(Buffer.from([0xff, 0xff, 0xff, 0xff, 0xff, 0x01]))],
    ['closed after half the text', raw(Buffer.concat([varint(30), varint(0), varint(28), Buffer.from('{"players":')]))],
    ['closed at once', (socket) => socket.destroy()],
  ];
  for (const [name, answer] of cases) {
    const { address } = await services.gameServers.add(name, { answer });
    expect(await launcher.call('serverStatus', [address]), name).toEqual(offline);
  }

  // An answer that is no JSON, or nested beyond reason, still says that the server is up.
  for (const [name, text] of [
    ['no JSON', 'Welcome!'],
    ['nested', nested],
  ]) {
    const { address } = await services.gameServers.add(name, { status: text });
    expect(await launcher.call('serverStatus', [address]), name).toEqual({ ...offline, online: true });
  }

  // Favicons: too big, or no PNG.
  const big = `data:image/png;base64,${'A'.repeat(200000 - 22)}`;
  const { address: bigIcon } = await services.gameServers.add('big icon', { status: { favicon: big } });
  expect((await launcher.call('serverStatus', [bigIcon])).favicon).toBe('');
  const { address: jpeg } = await services.gameServers.add('jpeg', {
    status: { favicon: 'data:image/jpeg;base64,AAAAAAAAAAAAAAAAAAAAAAAA' },
  });
  expect((await launcher.call('serverStatus', [jpeg])).favicon).toBe('');

  // A server that takes the request and says nothing: the wait ends after the read time-out.
  const { address: silent } = await services.gameServers.add('silent', { answer: () => {} });
  const pending = launcher.request('serverStatus', [silent]);
  await expect.poll(() => servers().silent.handshakes.length).toBe(1);
  await launcher.advanceClock(6000);
  expect((await pending).data).toEqual(offline);

  // A bad port is no port: the whole text is looked up and fails.
  for (const address of ['127.0.0.1:abc', '127.0.0.1:', '127.0.0.1:70000']) {
    expect(await launcher.call('serverStatus', [address]), address).toEqual(offline);
  }
});

test('the server lists ping every server at once and keep the popular ones for a minute @system', async ({
  startLauncher,
}) => {
  const launcher = await start(startLauncher);
  // Each popular server answers only once all ten are connected: pinged one after another, they would all time out.
  const popular = Object.keys(services.deployment.popularServers);
  const waiting = [];
  for (const name of popular) {
    servers()[name].answer = (socket, _handshake, server) => {
      waiting.push(() => socket.end(statusAnswer(server.status)));
      if (waiting.length === popular.length) for (const release of waiting.splice(0)) release();
    };
  }
  const list = await launcher.call('popularServers', []);
  expect(list.map((row) => row.id)).toEqual(popular);
  expect(list.every((row) => row.status.online)).toBe(true);
  expect(Object.keys(list[0])).toEqual(['id', 'name', 'host', 'text', 'status']);
  expect(list[0]).toMatchObject({ name: 'Hypixel', text: 'Minigames, Bed Wars, SkyBlock' });

  for (const name of popular) servers()[name].answer = undefined;
  const connections = () => popular.map((name) => servers()[name].connections).reduce((a, b) => a + b);
  expect(await launcher.call('popularServers', [false])).toEqual(list);
  expect(connections()).toBe(10);
  servers().gommehd.answer = (socket) => socket.destroy();
  const fresh = await launcher.call('popularServers', [true]);
  expect(connections()).toBe(20);
  expect(fresh.map((row) => row.status.online)).toEqual(popular.map((name) => name !== 'gommehd'));

  // Partners: the remote configuration's, with Fennlow added when it lacks it.
  const own = { id: 'own', name: 'Own', host: servers().hypixel.address, text: '', accent: '', backend: '' };
  services.community.partners = [own];
  const fetched = () => services.requestsTo('/launcher/config').length;
  await expect.poll(fetched).toBe(1);
  const mine = await launcher.call('partners', []);
  expect(mine.map((partner) => partner.id)).toEqual(['own', 'fennlow']);
  expect(mine[0].status.online).toBe(true);

  // Without any: the built-in three. Those with a backend name ask the backend first, the others are pinged.
  services.community.partners = [];
  await launcher.advanceClock(3 * 3600 * 1000);
  await expect.poll(fetched).toBe(2);
  const partners = await launcher.call('partners', []);
  expect(partners.map((partner) => partner.id)).toEqual(['quarlix', 'tesmoor', 'fennlow']);
  expect(Object.keys(partners[0])).toEqual(['id', 'name', 'host', 'text', 'accent', 'backend', 'status']);
  expect(partners[0].status).toMatchObject({ online: true, players: 87, maxPlayers: 500, pingMs: 18 });
  expect(servers().quarlix.connections).toBe(0);
  // The backend knows no "tesmoor": its server is pinged instead.
  expect(services.requestsTo('/status?server=tesmoor')).toHaveLength(1);
  expect(servers().tesmoor.connections).toBe(1);
  expect(partners[2].status.online).toBe(true);
});

test('the brand status comes from the backend, from its stored answer while it is away, or from a ping', async ({
  startLauncher,
}) => {
  const launcher = await start(startLauncher);
  services.community.servers.tesmoor = { online: true, players: 5, max: 20, version: '1.21', motd: 'T', latency: 9 };
  expect(await launcher.call('brandStatus', ['tesmoor'])).toMatchObject({ players: 5, maxPlayers: 20, pingMs: 9 });
  for (const brand of ['TESMOOR', '', 'other']) await launcher.call('brandStatus', [brand]);
  expect(services.requestsTo('/status?server=').map((request) => request.url.split('=')[1])).toEqual([
    'tesmoor',
    'quarlix',
    'quarlix',
    'quarlix',
  ]);

  // Six days later the backend is away: its stored answer stands, and the server is not pinged.
  await launcher.advanceClock(6 * 24 * 3600 * 1000);
  services.offline(true);
  expect(await launcher.call('brandStatus', ['quarlix'])).toMatchObject({ online: true, players: 87 });
  expect(servers().quarlix.connections).toBe(0);
  // A backend error falls back to the direct ping.
  services.offline(false);
  services.fault('/status?server=quarlix', { status: 404, body: '{"error":"unknown server"}' });
  expect(await launcher.call('brandStatus', ['quarlix'])).toMatchObject({ online: true, motd: 'Quarlix network' });
  expect(servers().quarlix.connections).toBe(1);
});
