// nginx serving a folder over loopback TLS from the stand-ins' throw-away authority, for the download benchmarks.
import { spawn } from 'node:child_process';
import { once as nextEvent } from 'node:events';
import { existsSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { userInfo } from 'node:os';
import { join } from 'node:path';
import { trustedAuthority } from '../tests/services/kit/authority.js';

async function freePort() {
  const server = createServer().listen(0, '127.0.0.1');
  await nextEvent(server, 'listening');
  const { port } = server.address();
  server.close();
  return port;
}

/** Serves `root` from `work` (its configuration, logs and key); `access.log` there counts the requests. */
export async function startNginx(work, root) {
  const { key, cert } = await (await trustedAuthority()).issue('127.0.0.1');
  writeFileSync(join(work, 'key.pem'), key);
  writeFileSync(join(work, 'cert.pem'), cert);
  const port = await freePort();
  const temp = (name) => `${name}_temp_path ${join(work, name)};`;
  writeFileSync(
    join(work, 'nginx.conf'),
    `daemon off; worker_processes 4; ${userInfo().uid === 0 ? 'user root;' : ''} pid ${join(work, 'nginx.pid')}; error_log ${join(work, 'error.log')};
     events { worker_connections 1024; }
     http {
       access_log ${join(work, 'access.log')}; sendfile on; tcp_nopush on; keepalive_requests 100000;
       ${['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi'].map(temp).join(' ')}
       server {
         listen 127.0.0.1:${port} ssl; ssl_certificate ${join(work, 'cert.pem')};
         ssl_certificate_key ${join(work, 'key.pem')}; root ${root};
       }
     }`,
  );
  const nginx = spawn('/usr/sbin/nginx', ['-p', work, '-c', join(work, 'nginx.conf')], { stdio: 'ignore' });
  for (let i = 0; i < 100 && !existsSync(join(work, 'nginx.pid')); i++) await new Promise((r) => setTimeout(r, 50));
  return { url: `https://127.0.0.1:${port}`, stop: () => nginx.kill() };
}

/** The environment for a program that fetches from it: the authority trusted, no proxy in the way. */
export async function benchEnvironment(appData) {
  const { caFile } = await trustedAuthority();
  const env = { ...process.env, SSL_CERT_FILE: caFile, APPDATA: appData };
  for (const name of ['ALL_PROXY', 'all_proxy', 'HTTPS_PROXY', 'https_proxy', 'HTTP_PROXY', 'http_proxy']) {
    delete env[name];
  }
  return env;
}
