import { once } from 'node:events';
import { createServer } from 'node:net';

// Minecraft servers on loopback ports that answer the server-list ping. The community's own servers and the popular
// servers of the deployment are among them, so that no ping leaves the machine.

export function varint(value) {
  const bytes = [];
  let bits = value >>> 0;
  do {
    let byte = bits & 0x7f;
    bits >>>= 7;
    if (bits) byte |= 0x80;
    bytes.push(byte);
  } while (bits);
  return Buffer.from(bytes);
}

/** A frame of the game protocol: its length, then the parts. */
export function frame(...parts) {
  const body = Buffer.concat(parts.map((part) => (typeof part === 'number' ? varint(part) : Buffer.from(part))));
  return Buffer.concat([varint(body.length), body]);
}

/** The status answer: packet 0 with the JSON text. */
export function statusAnswer(status) {
  const text = Buffer.from(typeof status === 'string' ? status : JSON.stringify(status));
  return frame(0, varint(text.length), text);
}

/** Reads one VarInt at `offset`; null when the bytes end first. */
function readVarint(bytes, offset) {
  let value = 0;
  for (let index = 0; index < 5; index++) {
    if (offset + index >= bytes.length) return null;
    const byte = bytes[offset + index];
    value |= (byte & 0x7f) << (7 * index);
    if (!(byte & 0x80)) return { value, next: offset + index + 1 };
  }
  throw new Error('VarInt longer than five bytes');
}

/** The handshake and the status request, once both have arrived. */
function readRequest(bytes) {
  const length = readVarint(bytes, 0);
  if (!length || bytes.length < length.next + length.value) return null;
  const end = length.next + length.value;
  const id = readVarint(bytes, length.next);
  const protocol = readVarint(bytes, id.next);
  const nameLength = readVarint(bytes, protocol.next);
  const address = bytes.subarray(nameLength.next, nameLength.next + nameLength.value).toString();
  const port = bytes.readUInt16BE(nameLength.next + nameLength.value);
  const state = readVarint(bytes, nameLength.next + nameLength.value + 2);
  if (bytes.length < end + 2) return null;
  return {
    id: id.value,
    protocol: protocol.value,
    address,
    port,
    state: state.value,
    request: [...bytes.subarray(end, end + 2)],
    chunks: 0,
  };
}

export default async function gameServers({ deployment, onStop }) {
  const listeners = [];
  const sockets = new Set();
  const state = {
    /** By name: {address, port, status, handshakes, connections, answer}. */
    servers: {},
    /**
     * A server that answers with `status` (an object or a text). `answer(socket, handshake, server)` replaces the
     * reply: it may write raw bytes, hold back, or do nothing.
     */
    async add(name, { status = defaultStatus(name), answer } = {}) {
      const server = { name, status, answer, handshakes: [], connections: 0, address: '', port: 0 };
      const listener = createServer((socket) => {
        server.connections += 1;
        sockets.add(socket);
        let bytes = Buffer.alloc(0);
        let chunks = 0;
        let answered = false;
        socket.on('error', () => {});
        socket.on('close', () => sockets.delete(socket));
        socket.on('data', (piece) => {
          if (answered) return;
          chunks += 1;
          bytes = Buffer.concat([bytes, piece]);
          const handshake = readRequest(bytes);
          if (!handshake) return;
          answered = true;
          handshake.chunks = chunks;
          server.handshakes.push(handshake);
          if (server.answer) server.answer(socket, handshake, server);
          else socket.end(statusAnswer(server.status));
        });
      });
      listeners.push(listener);
      await once(listener.listen(0, '127.0.0.1'), 'listening');
      server.port = listener.address().port;
      server.address = `127.0.0.1:${server.port}`;
      state.servers[name] = server;
      return { address: server.address, port: server.port };
    },
    /** What a program that is no Node test can read of a server. */
    handshakes: (name) => state.servers[name].handshakes,
    connections: (name) => state.servers[name].connections,
  };

  const popular = [
    'hypixel',
    'donutsmp',
    'minemen',
    'pvplegacy',
    'mccisland',
    'cubecraft',
    'gommehd',
    'wynncraft',
    'complex',
    'minehut',
  ];
  for (const name of ['quarlix', 'tesmoor', 'fennlow', ...popular]) await state.add(name);
  deployment.communityServer = state.servers.quarlix.address;
  deployment.tesmoorServer = state.servers.tesmoor.address;
  deployment.fennlowServer = state.servers.fennlow.address;
  deployment.popularServers = Object.fromEntries(popular.map((name) => [name, state.servers[name].address]));
  onStop(() => {
    // A silent server's open connections would hold its listener.
    for (const socket of sockets) socket.destroy();
    return Promise.all(listeners.map((listener) => new Promise((done) => listener.close(done))));
  });
  return state;
}

function defaultStatus(name) {
  const players = 40 + ((name.length * 37) % 900);
  return {
    version: { name: '1.21.11', protocol: 774 },
    players: { online: players, max: 1000 },
    description: { text: `§a${name[0].toUpperCase()}${name.slice(1)}§r network` },
  };
}
