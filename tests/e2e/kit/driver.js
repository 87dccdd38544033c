import { createServer } from 'node:net';

// The test side of the headless host's line protocol (src/platform/headless/driver.cpp).

const lastLines = (lines, count = 12) =>
  lines
    .slice(-count)
    .map((line) => `  ${JSON.stringify(line).slice(0, 300)}`)
    .join('\n');

/** Lines that arrive, and promises of lines still to come. */
export class LineLog {
  lines = [];
  #waiters = new Set();
  #closed;
  /** Settles once the process has closed its connection. */
  closed = new Promise((resolve) => {
    this.#closed = resolve;
  });

  push(line) {
    this.lines.push(line);
    this.onLine?.(line);
    for (const waiter of this.#waiters) waiter.check();
  }

  /** Fails every waiter at once, so that a dead process does not cost a whole time-out. */
  end(reason) {
    this.ended = reason;
    this.#closed();
    for (const waiter of this.#waiters) waiter.check();
  }

  /**
   * The first line since `from` (an index into `lines`) for which `test` is true.
   * `what` names it in the error that a time-out gives.
   */
  waitFor(test, { what = 'a line', timeout = 10_000, from = 0 } = {}) {
    return new Promise((resolve, reject) => {
      let index = from;
      const waiter = {
        check: () => {
          for (; index < this.lines.length; index++) {
            if (test(this.lines[index])) return finish(() => resolve(this.lines[index]));
          }
          if (this.ended)
            finish(() => reject(new Error(`${what} never came: ${this.ended}\n${lastLines(this.lines)}`)));
        },
      };
      const timer = setTimeout(
        () =>
          finish(() =>
            reject(new Error(`waited ${timeout} ms for ${what}; the last lines were:\n${lastLines(this.lines)}`)),
          ),
        timeout,
      );
      const finish = (settle) => {
        clearTimeout(timer);
        this.#waiters.delete(waiter);
        settle();
      };
      this.#waiters.add(waiter);
      waiter.check();
    });
  }
}

/** One process of the launcher that connected: it said hello with its process id and arguments. */
export class HostConnection {
  constructor(socket, hello) {
    this.socket = socket;
    this.pid = hello.pid;
    this.arguments = hello.arguments;
    this.log = new LineLog();
  }

  get lines() {
    return this.log.lines;
  }

  send(line) {
    if (!this.socket.destroyed) this.socket.write(`${JSON.stringify(line)}\n`);
  }

  waitFor(test, options) {
    return this.log.waitFor(test, options);
  }

  /** The lines of one window that carry `key`. */
  windowLines(role, key) {
    return this.lines.filter((line) => line.window === role && key in line);
  }
}

/**
 * Listens on a free loopback port. Each process that connects is greeted with `welcome` and handed to
 * `onConnection`; lines that make no sense to the host come back as `driverError` and are kept in `errors`.
 */
export async function startDriver({ welcome = {}, onConnection = () => {} } = {}) {
  const connections = [];
  const errors = [];
  const server = createServer((socket) => {
    socket.setNoDelay(true);
    socket.setEncoding('utf8');
    let connection;
    let pending = '';
    const early = [];
    socket.on('data', (chunk) => {
      pending += chunk;
      for (let end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
        const text = pending.slice(0, end);
        pending = pending.slice(end + 1);
        if (!text.trim()) continue;
        let line;
        try {
          line = JSON.parse(text);
        } catch {
          errors.push(`the host wrote no JSON: ${text}`);
          continue;
        }
        if (!connection) {
          if (!line.hello) {
            early.push(line);
            continue;
          }
          connection = new HostConnection(socket, line.hello);
          connections.push(connection);
          connection.send({ welcome });
          for (const line of early) connection.log.push(line);
          onConnection(connection);
          continue;
        }
        if (line.driverError) errors.push(line.driverError);
        connection.log.push(line);
      }
    });
    socket.on('error', () => {});
    socket.on('close', () => connection?.log.end('the process closed its connection'));
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  return {
    port: server.address().port,
    connections,
    errors,
    async stop() {
      for (const connection of connections) connection.socket.destroy();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
