import { createServer } from 'node:net';

/** A port that nothing listens on right now, on every address. */
export async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '0.0.0.0', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}
