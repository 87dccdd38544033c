// Runs the stand-ins for a program that is no Node test, such as the unit tests. The program sends commands as JSON
// to POST {control}; GET {control}/hello gives the environment to use and the direct server's address.
//   node stand-ins.js                    prints {control} as the first line and runs until standard input ends
//   node stand-ins.js -- program [args]  runs the program with that environment and MIRN_STAND_INS={control}
import { spawn } from 'node:child_process';
import { once as nextEvent } from 'node:events';
import { createServer } from 'node:http';
import { buffer } from 'node:stream/consumers';
import { gzipSync } from 'node:zlib';
import { startServices } from '../../services/index.js';
import { redirect, reply } from '../../services/kit/router.js';

const services = await startServices();
const released = new Map();

// The name-lookup fallback is seen only for hosts that the client resolves itself.
const env = { ...services.env, NO_PROXY: `${services.env.NO_PROXY},fallback.invalid` };

/** Outside the proxy: takes the commands, and answers whoever else reaches it without a proxy. */
const directHits = [];
const direct = createServer(async (incoming, response) => {
  if (incoming.url.startsWith('/control')) return control(incoming, response);
  directHits.push({ method: incoming.method, url: incoming.url, host: incoming.headers.host });
  response.end(`direct ${incoming.headers.host}`);
});
await nextEvent(direct.listen(0, '127.0.0.1'), 'listening');
const address = `http://127.0.0.1:${direct.address().port}`;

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

async function control(incoming, response) {
  let answer;
  try {
    if (incoming.url === '/control/hello') {
      answer = { env, direct: address };
    } else {
      const { do: name, ...command } = JSON.parse(await buffer(incoming));
      answer = (await commands[name](command)) ?? {};
    }
  } catch (error) {
    answer = { error: String(error) };
  }
  response.setHeader('content-type', 'application/json');
  response.end(JSON.stringify(answer));
}

async function stop(code) {
  direct.close();
  await services.stop();
  process.exit(code);
}

const program = process.argv.indexOf('--');
if (program > 0) {
  const [command, ...args] = process.argv.slice(program + 1);
  const child = spawn(command, args, {
    stdio: 'inherit',
    env: { ...process.env, ...env, MIRN_STAND_INS: `${address}/control` },
  });
  child.on('exit', (code, signal) => stop(code ?? (signal ? 128 : 1)));
} else {
  process.stdout.write(`${address}/control\n`);
  process.stdin.on('end', () => stop(0)).resume();
}
