import { readFileSync } from 'node:fs';
import { connect } from 'node:net';
import { join } from 'node:path';
import { expect, test } from './kit/fixtures.js';

// The road of a page request and the loopback server that serves the page, seen from outside the program.

const logOf = (launcher) => readFileSync(join(launcher.appData, '.quarlix-launcher', 'logs', 'launcher.log'), 'utf8');

async function serverPort(launcher) {
  const opened = await launcher.waitForWindow('main', 'open');
  return Number(new URL(opened.open).port);
}

/** Writes the bytes on a fresh connection and gives what comes back until the server closes it. */
function exchange(port, text) {
  return new Promise((resolve, reject) => {
    const socket = connect(port, '127.0.0.1', () => socket.write(text));
    let answer = '';
    socket.setEncoding('latin1').on('data', (part) => (answer += part));
    socket.on('end', () => resolve(answer)).on('error', reject);
  });
}

const get = (port, path, host = `127.0.0.1:${port}`) =>
  exchange(port, `GET ${path} HTTP/1.1\r\nHost: ${host}\r\nConnection: close\r\n\r\n`);
const statusOf = (answer) => answer.slice(0, answer.indexOf('\r\n'));

test('messages from foreign documents and messages that do not read get no reply @system', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher();
  const port = await serverPort(launcher);
  await launcher.waitForWindow('main', 'show');
  const document = await launcher.document();

  const foreign = [
    `http://localhost:${port}/index.html`,
    `http://127.0.0.1:${port + 1}/`,
    `http://127.0.0.1:${port}0/`,
  ];
  for (const [index, source] of foreign.entries()) {
    await launcher.message(JSON.stringify({ id: 900 + index, method: 'uiReady' }), source);
  }
  const unreadable = [
    '{"id":910,"method":"uiReady","method":"uiReady"}',
    '{"id":911.5,"method":"uiReady"}',
    '{"id":"912","method":"uiReady"}',
    '{"id":913,"method":"uiReady"} and more',
    '[914]',
  ];
  for (const text of unreadable) await launcher.message(text);
  // Messages are handled in order, so once this reply is there the others have long been dropped.
  await launcher.message(JSON.stringify({ id: 920, method: 'noSuchMethod', args: [1] }));
  const { data: reply } = await document.waitForEvent('rpc', (data) => data.id === 920);
  expect(reply).toMatchObject({ ok: false, error: '"noSuchMethod" is not available in this launcher yet' });
  expect(reply.diagnostic).toMatchObject({ code: 'unknown' });

  const answered = document.events.lines.filter((event) => event.type === 'rpc').map((event) => event.data.id);
  expect(answered.filter((id) => id >= 900 && id < 920)).toEqual([]);
  const log = logOf(launcher);
  for (const source of foreign) expect(log).toContain(` ipc refused from ${source}\n`);
  expect(log).toContain(' rpc noSuchMethod: "noSuchMethod" is not available in this launcher yet\n');
});

test('the UI server answers only its own host and refuses paths that climb out @system', async ({ startLauncher }) => {
  const launcher = await startLauncher();
  const port = await serverPort(launcher);

  const page = await get(port, '/');
  expect(statusOf(page)).toBe('HTTP/1.1 200 OK');
  expect(page).toContain('Cache-Control: no-store\r\n');
  expect(page).toContain('<title>Mirn Client</title>');
  expect(statusOf(await get(port, '/index.html', `LOCALHOST:${port}`))).toBe('HTTP/1.1 200 OK');

  for (const host of ['example.test', `127.0.0.1:${port + 1}`, `[::1]:${port}`, 'localhost']) {
    const refused = await get(port, '/index.html', host);
    expect(statusOf(refused), host).toBe('HTTP/1.1 403 Forbidden');
    expect(refused.endsWith('\r\n\r\nforbidden'), host).toBe(true);
  }
  for (const path of ['/a/../index.html', '/..', '/%2e%2e/%2e%2e/deployment.json', '/%2E%2E%2Findex.html']) {
    expect(statusOf(await get(port, path)), path).toBe('HTTP/1.1 400 Bad Request');
  }
  expect(statusOf(await get(port, '/no-such-file.js'))).toBe('HTTP/1.1 404 Not Found');
});

/** How long the server waits for the rest of a request, and for the next one on a kept-alive connection. */
const serverWaitMs = 5000;

/** A keep-alive connection that has had one answer and then stays open, idle. */
function idleConnection(port) {
  return new Promise((resolve, reject) => {
    const socket = connect(port, '127.0.0.1', () =>
      socket.write(`GET /app.css HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`),
    );
    socket.setEncoding('latin1').once('data', (part) => resolve({ socket, status: statusOf(part) }));
    socket.on('error', reject);
  });
}

test('idle keep-alive connections and a stalled request hold up no other @system', async ({ startLauncher }) => {
  const launcher = await startLauncher();
  const port = await serverPort(launcher);
  const open = [connect(port, '127.0.0.1')];
  try {
    await new Promise((resolve) => open[0].once('connect', resolve));
    open[0].write(`GET /index.html HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nX-Never`);
    const stalled = Date.now();
    // More than the machine has processors: a server that gave each connection one of so many workers would keep
    // the later ones waiting until the stalled one or an idle one ran out of time, which it gives each of them from
    // its last byte on. A few at a time, within the server's backlog.
    for (let index = 0; index < 40; index += 4) {
      const idle = await Promise.all([0, 1, 2, 3].map(() => idleConnection(port)));
      open.push(...idle.map(({ socket }) => socket));
      expect(idle.map(({ status }) => status)).toEqual(Array(4).fill('HTTP/1.1 200 OK'));
    }
    expect(statusOf(await get(port, '/app.js'))).toBe('HTTP/1.1 200 OK');
    expect(Date.now() - stalled, 'a request waited for another connection').toBeLessThan(serverWaitMs);
  } finally {
    for (const socket of open) socket.destroy();
  }
});

test('the real page gets its snapshot over the channel', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true });
  const document = await launcher.document();
  await expect(document.page.locator('#tbTitle')).toHaveText(/^Mirn Client \d/);
  expect(document.scriptErrors).toEqual([]);
});
