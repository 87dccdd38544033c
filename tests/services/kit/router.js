import { toBytes } from './content.js';

const METHODS = ['get', 'post', 'put', 'patch', 'delete'];

class Reply {
  constructor(status, body, headers) {
    const isJson = typeof body !== 'string' && !(body instanceof Uint8Array);
    this.status = status;
    this.body = toBytes(body);
    this.headers = { ...(isJson && { 'content-type': 'application/json' }), ...headers };
  }
}

/** An answer with a status or headers of its own. A handler may return it or throw it. */
export const reply = (status, body = '', headers = {}) => new Reply(status, body, headers);

export const redirect = (location) => reply(302, '', { location });

/** In a path, `:name` matches within one segment and `*` (the parameter `rest`) matches anything. */
function compilePath(path) {
  const source = path
    .replace(/[.+?^$()[\]{}|]/g, '\\$&')
    .replace(/:(\w+)/g, '(?<$1>[^/]+?)')
    .replace('*', '(?<rest>.*)');
  return new RegExp(`^${source}$`);
}

export class Router {
  #routes = new Map();

  /** Declares hosts and gives `{ get, post, put, patch, delete, any }`. A later route hides an earlier one. */
  host(...names) {
    for (const name of names) this.#routes.set(name, this.#routes.get(name) ?? []);
    const site = {};
    for (const method of [...METHODS, 'any']) {
      site[method] = (path, handle) => {
        for (const name of names) this.#routes.get(name).unshift({ method, pattern: compilePath(path), handle });
        return site;
      };
    }
    return site;
  }

  knows(host) {
    return this.#routes.has(host);
  }

  /** A handler that returns nothing passes the request on to the earlier routes. */
  async answer(request) {
    if (!this.knows(request.host)) return reply(502, 'no such stand-in');
    for (const { method, pattern, handle } of this.#routes.get(request.host)) {
      const match = pattern.exec(request.path);
      if (!match || (method !== 'any' && method !== request.method.toLowerCase())) continue;
      const parameters = Object.entries(match.groups ?? {});
      request.params = Object.fromEntries(parameters.map(([name, value]) => [name, decodeURIComponent(value)]));
      const result = await run(handle, request);
      if (result !== undefined) return result instanceof Reply ? result : reply(200, result);
    }
    return reply(404, 'not found');
  }
}

async function run(handle, request) {
  try {
    return await handle(request);
  } catch (thrown) {
    if (thrown instanceof Reply) return thrown;
    throw thrown;
  }
}
