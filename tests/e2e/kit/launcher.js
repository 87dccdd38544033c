import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PageDocument, ScriptDocument } from './documents.js';
import { startDriver } from './driver.js';
import { findChromium, programCommand } from './programs.js';

// Starts a headless launcher against a driver of its own and plays its windows. See README.md.

const madeFolders = new Set();

/** A fresh folder whose name has a blank and a non-ASCII letter, as many users' names do. */
export function freshFolder(prefix = 'Mirn Prüfung ') {
  const folder = mkdtempSync(join(tmpdir(), prefix));
  madeFolders.add(folder);
  return folder;
}

/** Removes every fresh folder made so far: a test's end calls it once its programs have ended. */
export function removeFreshFolders() {
  for (const folder of madeFolders) rmSync(folder, { recursive: true, force: true });
  madeFolders.clear();
}

/**
 * Ends the process group that `child` leads (it was spawned detached), also what stays of it once the leader has
 * gone: a wrapper's display, or a program's helpers. The group's id stays ours while any member lives.
 */
export function endProcessGroup(child) {
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
  }
}

// The welcome of a first start would cover every page test; only tests of the first start meet it.
const ONBOARDED = `try { localStorage.getItem('mirn.onboarded') || localStorage.setItem('mirn.onboarded', '1'); } catch {}`;

/**
 * Starts `mirn-headless` (or `program`) of the project's build.
 * - `page`: show the real page in Chromium, else the documents are played by requests alone;
 * - `appData`, `runtimeDir`: to share them with another launcher; fresh ones otherwise;
 * - `firstStart`: let the page show its welcome, which is otherwise marked as seen;
 * - `environment`: more variables, `undefined` removes one; `monitors`: what the host simulates;
 * - `refuseWindows`: roles whose windows cannot be created, in every process of this launcher;
 * - `scrollbars`: the page's Chromium draws scroll bars, as the window's webviews do;
 * - `pageScript`: runs before the page's own scripts in every document of the real page, a reloaded one included.
 */
export async function startLauncher(project, options = {}) {
  const { args = [], environment = {}, page = false, monitors, refuseWindows, program = 'mirn-headless' } = options;
  const timeout = options.timeout ?? project.timeout;
  const ownFolder = freshFolder();
  const appData = options.appData ?? join(ownFolder, 'App Daten');
  const runtimeDir = options.runtimeDir ?? join(ownFolder, 'run');
  mkdirSync(appData, { recursive: true });
  mkdirSync(runtimeDir, { recursive: true, mode: 0o700 });
  // Exports and backups land in the user's own folder: on Linux a folder of the test's own stands in for it, so no
  // run leaves packs in the home of whoever runs the tests. Wine has its own.
  const userFolder = join(ownFolder, 'Home');
  if (project.platform === 'linux') mkdirSync(userFolder);

  const launcher = {
    appData,
    runtimeDir,
    documents: {},
    stdout: '',
    stderr: '',
    timeout,
    processes: [],
    /** Answers the file dialog {title, filters}: a path, or null for cancel. */
    fileDialog: options.fileDialog ?? (() => null),
    /**
     * Answers whether a started game's window is up ({processes}): true, false, or 'desktop' to look at the real
     * desktop, where the game shows one under Wine.
     */
    gameWindow: options.gameWindow ?? (() => (project.platform === 'wine' ? 'desktop' : true)),
  };
  let browser;
  const browserReady = page ? findChromium().then((launch) => launch({ scrollbars: options.scrollbars })) : undefined;

  // A window's document belongs to the process that opened it: a launcher that quits while its successor opens the
  // same window must neither close the new document nor be asked in its place.
  const owners = new Map();
  const closeDocument = async (role, connection) => {
    const document = launcher.documents[role];
    if (connection && owners.get(document) !== connection) return;
    delete launcher.documents[role];
    await document?.close();
  };
  // A process that quits keeps its windows to the end and says nothing of them. Once it has gone, its documents
  // answer nothing: requests then wait for a successor's document, and those already sent fail at once.
  const processEnded = (connection) => {
    for (const [role, document] of Object.entries(launcher.documents)) {
      if (owners.get(document) === connection) delete launcher.documents[role];
    }
    for (const [document, owner] of owners) if (owner === connection) document.processEnded();
  };

  const openDocument = async (connection, line) => {
    const role = line.window;
    const post = (text, source) =>
      connection.send(source === undefined ? { window: role, message: text } : { window: role, message: text, source });
    await closeDocument(role);
    const common = { role, address: line.open, post, timeout };
    const opened = (document) => {
      owners.set(document, connection);
      launcher.documents[role] = document;
    };
    if (!page) {
      opened(new ScriptDocument({ ...common, startScript: line.startScript }));
      return;
    }
    browser ??= await browserReady;
    opened(
      await PageDocument.open({
        ...common,
        browser,
        html: line.html,
        startScript: [options.pageScript, options.firstStart ? '' : ONBOARDED, line.startScript]
          .filter(Boolean)
          .join('\n'),
        onNewWindow: (url) => connection.send({ window: role, newWindow: url }),
        askNavigation: async (url) => {
          const from = connection.lines.length;
          connection.send({ window: role, navigate: url });
          const answer = await connection.waitFor((l) => l.window === role && l.navigation === url, {
            what: `the answer to navigating to ${url}`,
            timeout,
            from,
          });
          return answer.allowed;
        },
      }),
    );
  };

  // Lines for a document go through this chain, so that scripts run after the document that they are meant for.
  let reached;
  const firstConnection = new Promise((resolve) => {
    reached = resolve;
  });
  const follow = (connection) => {
    launcher.processes.push(connection);
    reached(connection);
    let chain = Promise.resolve();
    let seen = 0;
    const step = () => {
      for (; seen < connection.lines.length; seen++) {
        const line = connection.lines[seen];
        if ('open' in line) {
          // From here on requests wait for the new document rather than go to the one it replaces.
          const previous = launcher.documents[line.window];
          delete launcher.documents[line.window];
          chain = chain.then(() => previous?.close()).then(() => openDocument(connection, line));
        }
        if ('script' in line) chain = chain.then(() => launcher.documents[line.window]?.evaluate(line.script));
        if ('closed' in line) chain = chain.then(() => closeDocument(line.window, connection));
        // A dialog left open would hold its worker until teardown: unless a test says otherwise, it is cancelled.
        if ('pickFile' in line && 'title' in line) {
          connection.send({ pickFile: line.pickFile, path: launcher.fileDialog(line) ?? null });
        }
        if ('gameWindow' in line && 'processes' in line) {
          const answer = launcher.gameWindow(line);
          connection.send(
            answer === 'desktop'
              ? { gameWindow: line.gameWindow, desktop: true }
              : typeof answer === 'object' && answer
                ? { gameWindow: line.gameWindow, found: true, area: answer }
                : { gameWindow: line.gameWindow, found: !!answer },
          );
        }
        chain = chain.catch((error) => launcher.kitErrors.push(error));
      }
    };
    connection.log.onLine = step;
    step();
    connection.log.closed.then(() => {
      chain = chain.then(() => processEnded(connection)).catch((error) => launcher.kitErrors.push(error));
    });
  };
  launcher.kitErrors = [];

  const welcome = { ...(monitors && { monitors }), ...(refuseWindows && { refuseWindows }) };
  const driver = await startDriver({ welcome, onConnection: follow });
  launcher.driver = driver;

  const { command, commandArgs, env } = programCommand(project, program, args, {
    APPDATA: appData,
    XDG_RUNTIME_DIR: runtimeDir,
    ...(project.platform === 'linux' && { USERPROFILE: userFolder }),
    QUARLIX_DRIVER_PORT: String(driver.port),
    ...environment,
  });
  const child = spawn(command, commandArgs, { env, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
  launcher.child = child;
  child.stdout.setEncoding('utf8').on('data', (text) => (launcher.stdout += text));
  child.stderr.setEncoding('utf8').on('data', (text) => (launcher.stderr += text));
  launcher.exited = new Promise((resolve) => {
    child.on('error', (error) => resolve({ code: null, error }));
    child.on('exit', (code, signal) => resolve({ code, signal }));
  });

  /** The main process: the first that connected. */
  launcher.connected = async () => {
    let timer;
    const first = await Promise.race([
      firstConnection,
      launcher.exited.then(() => new Promise((resolve) => setTimeout(() => resolve(driver.connections[0]), 100))),
      new Promise((resolve) => {
        timer = setTimeout(resolve, timeout);
      }),
    ]);
    clearTimeout(timer);
    if (first) return first;
    const exit = child.exitCode ?? child.signalCode;
    throw new Error(
      exit === null
        ? `${program} did not reach the driver within ${timeout} ms\n${launcher.stderr.slice(-2000)}`
        : `${program} ended (${exit}) before it reached the driver\n${launcher.stderr.slice(-2000)}`,
    );
  };

  /** Waits for a line of the main process. */
  launcher.waitFor = async (test, options) => (await launcher.connected()).waitFor(test, { timeout, ...options });
  launcher.waitForWindow = (role, key, options) =>
    launcher.waitFor((line) => line.window === role && key in line, {
      what: `"${key}" of the ${role} window`,
      ...options,
    });
  launcher.send = async (line) => (await launcher.connected()).send(line);

  /**
   * The document of a window once it has opened and its start script has run; with `process` (a connection), the
   * one that this process opened, such as a restarted launcher's.
   */
  launcher.document = async (role = 'main', { process } = {}) => {
    const connection = process ?? (await launcher.connected());
    await connection.waitFor((line) => line.window === role && 'open' in line, {
      what: `"open" of the ${role} window`,
      timeout,
    });
    const deadline = Date.now() + timeout;
    const current = () => launcher.documents[role] && (!process || owners.get(launcher.documents[role]) === process);
    while (!current()) {
      if (launcher.kitErrors.length) throw launcher.kitErrors[0];
      if (Date.now() > deadline) throw new Error(`the ${role} document did not open within ${timeout} ms`);
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    return launcher.documents[role];
  };

  launcher.request = async (method, args, options) =>
    (await launcher.document('main', options)).request(method, args, options);
  /** The reply's data, or an error with the reply's text. */
  launcher.call = async (method, args, options) => {
    const reply = await launcher.request(method, args, options);
    if (!reply.ok) throw Object.assign(new Error(`${method}: ${reply.error}`), { reply });
    return reply.data;
  };
  launcher.message = async (text, source, role = 'main') =>
    launcher.send(source === undefined ? { window: role, message: text } : { window: role, message: text, source });

  /** Moves the launcher's one clock and waits until its sleepers have been woken. */
  launcher.advanceClock = async (ms) => {
    const connection = await launcher.connected();
    const from = connection.lines.length;
    connection.send({ advanceClock: ms });
    await connection.waitFor((line) => line.advancedClock === ms, {
      what: `the clock to move ${ms} ms`,
      timeout,
      from,
    });
  };

  /** Asks the program to end as a log-off would, and gives its exit. */
  launcher.endSession = async () => {
    await launcher.send({ sessionEnd: true });
    return launcher.waitForExit();
  };

  launcher.waitForExit = async () => {
    let timer;
    const late = new Promise((resolve) => (timer = setTimeout(() => resolve(undefined), timeout)));
    const exit = await Promise.race([launcher.exited, late]);
    clearTimeout(timer);
    if (!exit) throw new Error(`${program} was still running ${timeout} ms later\n${launcher.stderr.slice(-2000)}`);
    return exit;
  };

  /** Ends whatever still runs, by id, and removes the folders that this call made. */
  launcher.stop = async ({ keepFolders = false } = {}) => {
    for (const document of owners.keys()) await document.close();
    await browser?.close().catch(() => {});
    const within = (ms, promise) => Promise.race([promise, new Promise((resolve) => setTimeout(resolve, ms))]);
    // Asked first, every process ends by itself and is reaped by its parent; this system's first process reaps no
    // orphans. What is still there after that is killed.
    for (const connection of driver.connections) if (!connection.log.ended) connection.send({ sessionEnd: true });
    await within(2000, Promise.all([launcher.exited, ...driver.connections.map((c) => c.log.closed)]));
    // Children that left our process group, such as a game's, said hello with their own ids.
    if (project.platform === 'linux') {
      for (const connection of driver.connections) {
        if (connection.log.ended) continue;
        try {
          process.kill(connection.pid, 'SIGKILL');
        } catch {}
      }
    }
    endProcessGroup(child);
    await within(5000, launcher.exited);
    endProcessGroup(child);
    await driver.stop();
    if (!keepFolders) rmSync(ownFolder, { recursive: true, force: true });
  };

  return launcher;
}
