import { once } from 'node:events';
import { createServer } from 'node:net';

// A stand-in for the Discord client's local IPC endpoint: frames of a little-endian opcode and length, then JSON.
// It answers the handshake and every command the way the client does, or, when `mute`, takes them and says nothing.
// `listen` is a Unix socket path or a loopback port (0 for any; the relay under Wine reaches it there).

function encode(opcode, body) {
  const text = Buffer.from(JSON.stringify(body));
  const header = Buffer.alloc(8);
  header.writeUInt32LE(opcode, 0);
  header.writeUInt32LE(text.length, 4);
  return Buffer.concat([header, text]);
}

export async function startDiscord(listen) {
  const sockets = new Set();
  const discord = {
    /** Every frame received, in order: {opcode, body, connection}. */
    frames: [],
    /** Commands only: the `activity` each SET_ACTIVITY carried. */
    activities: () => discord.frames.filter((frame) => frame.opcode === 1).map((frame) => frame.body.args.activity),
    violations: [],
    connections: 0,
    /** Connections that the launcher ended. */
    closed: 0,
    mute: false,
    port: 0,
    async stop() {
      for (const socket of sockets) socket.destroy();
      await new Promise((done) => server.close(done));
    },
  };

  const server = createServer((socket) => {
    const connection = ++discord.connections;
    sockets.add(socket);
    socket.on('end', () => {
      discord.closed += 1;
    });
    socket.on('close', () => sockets.delete(socket));
    socket.on('error', () => {});
    let bytes = Buffer.alloc(0);
    socket.on('data', (piece) => {
      bytes = Buffer.concat([bytes, piece]);
      while (bytes.length >= 8 && bytes.length >= 8 + bytes.readUInt32LE(4)) {
        const opcode = bytes.readUInt32LE(0);
        const length = bytes.readUInt32LE(4);
        const body = JSON.parse(bytes.subarray(8, 8 + length).toString());
        bytes = bytes.subarray(8 + length);
        discord.frames.push({ opcode, body, connection });
        if (discord.mute) continue;
        if (opcode === 0) {
          if (body.v !== 1 || !/^\d{19}$/.test(body.client_id ?? '')) discord.violations.push('handshake');
          socket.write(encode(1, { cmd: 'DISPATCH', evt: 'READY', data: { v: 1, user: { username: 'stand-in' } } }));
        } else {
          if (body.cmd !== 'SET_ACTIVITY' || !/^\d+$/.test(body.nonce) || !Number.isInteger(body.args?.pid)) {
            discord.violations.push(`command ${JSON.stringify(body)}`);
          }
          socket.write(encode(1, { cmd: body.cmd, nonce: body.nonce, evt: null, data: body.args?.activity }));
        }
      }
    });
  });
  await once(server.listen(listen, typeof listen === 'number' ? '127.0.0.1' : undefined), 'listening');
  if (typeof listen === 'number') discord.port = server.address().port;
  return discord;
}
