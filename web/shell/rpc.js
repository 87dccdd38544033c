// The request client over the launcher's channel: `window.rpc` posts a request and hands out its id; the reply comes
// back as the page event `rpc` through `window.__launcherEvent`, possibly before the promise has registered.

const pending = new Map();
const early = new Map();
const listeners = {};

function settle(waiter, reply) {
  if (reply.ok) return waiter.resolve(reply.data);
  const error = new Error(reply.error || 'Unknown error');
  if (reply.diagnostic !== undefined) error.diagnostic = reply.diagnostic;
  waiter.reject(error);
}

/** Sends `method` with the remaining arguments; resolves to the reply's data, rejects with its error. */
export function call(method, ...args) {
  return new Promise((resolve, reject) => {
    if (typeof window.rpc !== 'function') {
      reject(new Error('Launcher backend not available'));
      return;
    }
    const waiter = { resolve, reject };
    const register = (id) => {
      if (early.has(id)) {
        const reply = early.get(id);
        early.delete(id);
        settle(waiter, reply);
      } else pending.set(id, waiter);
    };
    const id = window.rpc(method, args);
    if (id && typeof id.then === 'function') id.then(register, reject);
    else register(id);
  });
}

/** Adds a listener to a page event; listeners stay for the life of the page. */
export function on(type, listener) {
  if (!listeners[type]) listeners[type] = [];
  listeners[type].push(listener);
}

/** Handles one event pushed by the program. */
export function receive(event) {
  if (!event) return;
  if (event.type === 'rpc') {
    const reply = event.data ?? {};
    const waiter = pending.get(reply.id);
    if (waiter) {
      pending.delete(reply.id);
      settle(waiter, reply);
    } else early.set(reply.id, reply);
    return;
  }
  for (const listener of listeners[event.type] ?? []) {
    try {
      listener(event.data);
    } catch (error) {
      console.error(`listener of ${event.type} failed`, error);
    }
  }
}

/** A request whose failure does not matter to the user (window commands, presence). */
export const quietly = (method, ...args) => call(method, ...args).catch(() => {});
