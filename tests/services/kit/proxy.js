import { once as nextEvent } from 'node:events';
import { createServer } from 'node:http';
import { TLSSocket } from 'node:tls';
import { authority, trustedAuthority } from './authority.js';
import { send } from './faults.js';
import { ServiceRequest } from './request.js';
import { reply } from './router.js';

const CERTIFICATES = {
  valid: async (host) => (await trustedAuthority()).issue(host),
  untrusted: async (host) => (await authority('Stranger')).issue(host),
  'wrong-name': async () => (await trustedAuthority()).issue('somebody-else.test'),
};

/** A loopback proxy that ends TLS itself and answers from the router. Nothing is ever forwarded. */
export async function startProxy({ router, faults, requests, errors }) {
  const sockets = new Set();
  const certificateKinds = new Map();
  const tunnels = new Map(); // host -> its open tunnels, which keep the certificate they began with
  let isOffline = false;

  async function answer(request, fault) {
    if (fault?.status) return reply(fault.status, fault.body, fault.headers);
    if (fault?.drop) return reply(500);
    try {
      return await router.answer(request);
    } catch (error) {
      errors.push(error);
      console.error(`stand-in failed on ${request.method} ${request.url}:`, error);
      return reply(500, String(error));
    }
  }

  async function serve(incoming, response) {
    const request = await ServiceRequest.read(incoming);
    requests.push(request);
    const fault = faults.take(request);
    const result = await answer(request, fault);
    request.status = result.status;
    await send(response, result, fault);
  }

  async function openTunnel(incoming, socket) {
    const host = new URL(`https://${incoming.url}`).hostname;
    if (!router.knows(host)) return socket.end('HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n');
    const credentials = await CERTIFICATES[certificateKinds.get(host) ?? 'valid'](host);
    if (socket.destroyed) return;
    socket.write('HTTP/1.1 200 Connection Established\r\n\r\n');
    if (!tunnels.has(host)) tunnels.set(host, new Set());
    tunnels.get(host).add(socket);
    socket.on('close', () => tunnels.get(host).delete(socket));
    server.emit('connection', new TLSSocket(socket, { isServer: true, ...credentials }));
  }

  function dropConnections() {
    for (const socket of sockets) socket.destroy();
  }

  const server = createServer({ keepAliveTimeout: 0 }, (incoming, response) =>
    serve(incoming, response).catch(() => response.destroy()),
  );
  server.on('connect', openTunnel);
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
    socket.on('error', () => socket.destroy());
    if (isOffline) socket.destroy();
  });
  await nextEvent(server.listen(0, '127.0.0.1'), 'listening');

  return {
    url: `http://127.0.0.1:${server.address().port}`,
    caFile: (await trustedAuthority()).caFile,
    /** The next connection to `host` gets a certificate of `kind`; those open now are ended. */
    certificate(host, kind) {
      certificateKinds.set(host, kind);
      for (const socket of tunnels.get(host) ?? []) socket.destroy();
    },
    offline(wanted = true) {
      isOffline = wanted;
      if (isOffline) dropConnections();
    },
    async stop() {
      server.close();
      dropConnections();
    },
  };
}
