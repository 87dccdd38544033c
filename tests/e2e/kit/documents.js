import vm from 'node:vm';
import { LineLog } from './driver.js';

// What plays the document of a webview: a bare script context (requests alone) or Chromium showing the real page.
// Both post through `window.ipc.postMessage`, run the host's `script` lines and collect the page events.

const eventPrefix = 'window.__launcherEvent && window.__launcherEvent(';

/** The page event that an `emit_page_event` script carries, or nothing for any other script. */
export function eventOfScript(script) {
  if (!script.startsWith(eventPrefix) || !script.endsWith(')')) return undefined;
  try {
    return JSON.parse(script.slice(eventPrefix.length, -1));
  } catch {
    return undefined;
  }
}

class Document {
  events = new LineLog();
  scriptErrors = [];
  #nextId = 1;

  constructor({ role, address, post, timeout }) {
    this.role = role;
    this.address = address;
    this.post = post;
    this.timeout = timeout;
  }

  waitForEvent(type, test = () => true, { what = `the page event "${type}"`, timeout = this.timeout } = {}) {
    return this.events.waitFor((event) => event.type === type && test(event.data), { what, timeout });
  }

  /** Sends a request as the page's `window.rpc` would and gives the data of its `rpc` reply: {id, ok, data, ...}. */
  async request(method, args, { timeout = this.timeout } = {}) {
    const id = await this.sendRequest(method, args);
    const reply = await this.waitForEvent('rpc', (data) => data?.id === id, {
      what: `the reply to ${method}`,
      timeout,
    });
    return reply.data;
  }

  /** The `rpc` replies to these request ids that have come, in the order that they came. */
  answersTo(ids) {
    return this.events.lines.filter((event) => event.type === 'rpc' && ids.includes(event.data.id));
  }

  /** Its process has gone: what the document still waits for will not come. */
  processEnded() {
    this.events.end('the process of this document has ended');
  }

  /** The page's own ids when its start script defines `window.rpc`, else ours. */
  async sendRequest(method, args) {
    const id = this.#nextId++;
    this.post(JSON.stringify({ id, method, args: args === undefined ? null : args }));
    return id;
  }
}

/** Runs the start script and the host's scripts in a Node context that has just enough of a browser window. */
export class ScriptDocument extends Document {
  #timers = new Set();

  constructor({ startScript, ...options }) {
    super(options);
    const listeners = [];
    const url = new URL(this.address);
    const track = (timer) => {
      this.#timers.add(timer);
      return timer;
    };
    const context = {
      location: { href: url.href, origin: url.origin, hostname: url.hostname, pathname: url.pathname },
      document: {
        readyState: 'loading',
        addEventListener: (type, listener) => listeners.push({ type, listener }),
        removeEventListener: () => {},
      },
      ipc: { postMessage: (text) => this.post(String(text)) },
      __launcherEvent: (event) => this.events.push(JSON.parse(JSON.stringify(event))),
      console,
      setTimeout: (...args) => track(setTimeout(...args)),
      setInterval: (...args) => track(setInterval(...args)),
      clearTimeout,
      clearInterval,
      requestAnimationFrame: (callback) => track(setTimeout(() => callback(performance.now()), 16)),
      queueMicrotask,
    };
    context.window = context;
    context.addEventListener = context.document.addEventListener;
    context.removeEventListener = () => {};
    this.context = vm.createContext(context);
    if (startScript) this.evaluate(startScript);
    context.document.readyState = 'interactive';
    for (const { type, listener } of listeners) if (type === 'DOMContentLoaded') this.#call(listener);
    context.document.readyState = 'complete';
    for (const { type, listener } of listeners) if (type === 'load') this.#call(listener);
  }

  #call(listener) {
    try {
      listener.call(this.context, { type: 'event' });
    } catch (error) {
      this.scriptErrors.push(error);
    }
  }

  evaluate(script) {
    try {
      vm.runInContext(script, this.context, { filename: `${this.role}-window.js` });
    } catch (error) {
      this.scriptErrors.push(error);
    }
  }

  async sendRequest(method, args) {
    if (typeof this.context.rpc !== 'function') return super.sendRequest(method, args);
    return await this.context.rpc(method, args);
  }

  close() {
    for (const timer of this.#timers) clearTimeout(timer);
  }
}

/**
 * The real page in Chromium. `askNavigation(url)` gives whether the host lets the document go there; requests that
 * would leave the machine are refused, as no test traffic may.
 */
export class PageDocument extends Document {
  static async open({ browser, html, startScript, askNavigation, onNewWindow, ...options }) {
    const document = new PageDocument(options);
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    document.browserContext = context;
    const page = await context.newPage();
    document.page = page;
    await page.exposeBinding('__mirnPost', ({ frame }, text) => document.post(String(text), frame.url()));
    await page.addInitScript(
      `Object.defineProperty(window, 'ipc', {value: Object.freeze({postMessage: (text) => window.__mirnPost(String(text))})});\n${startScript ?? ''}`,
    );
    await context.route('**/*', async (route) => {
      const request = route.request();
      const target = new URL(request.url());
      const local = ['127.0.0.1', 'localhost', '[::1]'].includes(target.hostname) || target.protocol === 'data:';
      if (request.isNavigationRequest() && request.frame().page() !== page) {
        onNewWindow(request.url());
        await route.abort();
        await request.frame().page().close();
      } else if (request.isNavigationRequest() && request.frame() === page.mainFrame()) {
        (await askNavigation(request.url())) ? await route.continue() : await route.abort('aborted');
      } else {
        local ? await route.continue() : await route.abort('blockedbyclient');
      }
    });
    page.on('pageerror', (error) => document.scriptErrors.push(error));
    if (html !== undefined) {
      await page.setContent(html);
    } else {
      await page.goto(document.address, { waitUntil: 'commit' });
    }
    return document;
  }

  #queue = Promise.resolve();

  /** In the order given, like the host's own queue. */
  evaluate(script) {
    const event = eventOfScript(script);
    this.#queue = this.#queue
      .then(() => this.page.evaluate(script))
      .catch((error) => this.page.isClosed() || this.scriptErrors.push(error))
      .then(() => event && this.events.push(event));
  }

  /** After the scripts that the process sent before it went, whose events still come. */
  processEnded() {
    this.#queue = this.#queue.then(() => super.processEnded());
  }

  async sendRequest(method, args) {
    const id = await this.page.evaluate(
      ([method, args]) => (typeof window.rpc === 'function' ? window.rpc(method, args) : undefined),
      [method, args],
    );
    return id ?? super.sendRequest(method, args);
  }

  async close() {
    await this.browserContext.close().catch(() => {});
  }
}
