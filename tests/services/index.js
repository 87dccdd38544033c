import { existsSync, readdirSync } from 'node:fs';
import { Faults } from './kit/faults.js';
import { startProxy } from './kit/proxy.js';
import { Router } from './kit/router.js';

const here = new URL('.', import.meta.url);

const camelCase = (name) => name.replace(/-(\w)/g, (_, letter) => letter.toUpperCase());

/** Every module or folder beside this file whose default export is a function is a service. */
async function discoverServices() {
  const found = [];
  for (const entry of readdirSync(here, { withFileTypes: true })) {
    const file = new URL(entry.isDirectory() ? `${entry.name}/index.js` : entry.name, here);
    if (entry.name === 'index.js' || !file.pathname.endsWith('.js') || !existsSync(file)) continue;
    const { default: create } = await import(file);
    if (typeof create === 'function') found.push([camelCase(entry.name.replace(/\.js$/, '')), create]);
  }
  return found;
}

/** Starts a fresh set of stand-ins behind a loopback proxy. See README.md. */
export async function startServices() {
  const router = new Router();
  const faults = new Faults();
  const requests = [];
  const errors = [];
  const proxy = await startProxy({ router, faults, requests, errors });
  const cleanUps = [() => faults.clear(), proxy.stop];

  const services = {
    env: { HTTPS_PROXY: proxy.url, ALL_PROXY: proxy.url, NO_PROXY: '127.0.0.1,localhost', SSL_CERT_FILE: proxy.caFile },
    deployment: {},
    requests,
    errors,
    requestsTo: (pattern) => requests.filter((request) => request.matches(pattern)),
    host: (...names) => router.host(...names),
    fault: (pattern, fault) => faults.add(pattern, fault),
    certificate: proxy.certificate,
    offline: proxy.offline,
    async stop() {
      for (const cleanUp of cleanUps.splice(0).reverse()) await cleanUp();
    },
  };

  const onStop = (cleanUp) => cleanUps.push(cleanUp);
  const context = { services, host: services.host, deployment: services.deployment, env: services.env, onStop };
  try {
    for (const [name, create] of await discoverServices()) services[name] = await create(context);
  } catch (error) {
    await services.stop();
    throw error;
  }
  return services;
}
