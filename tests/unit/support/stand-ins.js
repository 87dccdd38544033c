// Runs the stand-ins for a program that is no Node test, such as the unit tests: the first line on standard output
// gives the environment, then each line on standard input is one command, answered by one line.
import { once as nextEvent } from 'node:events';
import { createServer } from 'node:http';
import { createInterface } from 'node:readline';
import { gzipSync } from 'node:zlib';
import { startServices } from '../../services/index.js';
import { redirect, reply } from '../../services/kit/router.js';

const services = await startServices();
const released = new Map();

/** Outside the proxy: answers whoever reaches it without one. */
const directHits = [];
const direct = createServer((incoming, response) => {
  directHits.push({ method: incoming.method, url: incoming.url, host: incoming.headers.host });
  response.end(`direct ${incoming.headers.host}`);
});
await nextEvent(direct.listen(0, '127.0.0.1'), 'listening');

const authorization = ({ headers }) => headers.authorization ?? 'none';
services
  .host('transport.test')
  .get('/redirect/:n', ({ params }) => (Number(params.n) > 0 ? redirect(`/redirect/${params.n - 1}`) : 'arrived'))
  .get('/gzip', ({ headers }) => {
    if (!/\bgzip\b/.test(headers['accept-encoding'] ?? '')) return reply(406, 'gzip only');
    return reply(200, gzipSync('unpacked'), { 'content-encoding': 'gzip' });
  })
  .get('/to-other', () => redirect('https://other.test/authorization'))
  .get('/to-self', () => redirect('/authorization'))
  .get('/authorization', authorization);
services.host('other.test').get('/authorization', authorization);

const commands = {
  fault: ({ pattern, regex, id, ...effect }) => {
    const fault = services.fault(regex ? new RegExp(pattern) : pattern, effect);
    if (id) released.set(id, fault.release);
  },
  release: ({ id }) => released.get(id)?.(),
  certificate: ({ host, kind }) => services.certificate(host, kind),
  offline: ({ value }) => services.offline(value),
  serve: ({ host, path, status = 200, body = '', headers = {} }) => {
    services.host(host).get(path, () => reply(status, Buffer.from(body, 'base64'), headers));
  },
  dns: ({ resolver, name, status, body }) => {
    services.doh.answers[resolver][name] = { status, body };
  },
  requests: ({ pattern }) => ({
    requests: services
      .requestsTo(pattern)
      .map(({ method, url, status, headers }) => ({ method, url, status, headers })),
  }),
  direct: () => ({ requests: directHits }),
};

const write = (value) => process.stdout.write(`${JSON.stringify(value)}\n`);
write({ env: services.env, direct: `http://127.0.0.1:${direct.address().port}` });
for await (const line of createInterface({ input: process.stdin })) {
  try {
    const { do: name, ...command } = JSON.parse(line);
    write((await commands[name](command)) ?? {});
  } catch (error) {
    write({ error: String(error) });
  }
}
direct.close();
await services.stop();
process.exit(0);
