import { execFile, spawn } from 'node:child_process';
import { mkdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { endProcessGroup, freshFolder } from './launcher.js';
import { programCommand } from './programs.js';

// The real `mirn-client` on a display: the one there is, or Xvfb with openbox (tools/with-display.sh).

const run = promisify(execFile);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function startClient(project, { args = [], environment = {}, appData, timeout = project.timeout } = {}) {
  const folder = freshFolder();
  const client = { appData: appData ?? join(folder, 'App Daten'), stderr: '' };
  mkdirSync(client.appData, { recursive: true });
  mkdirSync(join(folder, 'run'), { mode: 0o700 });
  const { command, commandArgs, env } = programCommand(project, 'mirn-client', args, {
    APPDATA: client.appData,
    XDG_RUNTIME_DIR: join(folder, 'run'),
    // Without a session bus the accessibility bridge only complains.
    NO_AT_BRIDGE: '1',
    ...environment,
  });
  // The wrapper tells the display it chose on descriptor 3 before the program starts.
  const announce = 'printf "%s %s\\n" "$DISPLAY" "$$" >&3; exec "$@"';
  const child = spawn(
    join(project.root, 'tools/with-display.sh'),
    ['sh', '-c', announce, 'client', command, ...commandArgs],
    {
      env,
      detached: true,
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    },
  );
  child.stderr.setEncoding('utf8').on('data', (text) => (client.stderr += text));
  client.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const announced = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no display within ${timeout} ms\n${client.stderr}`)), timeout);
    child.stdio[3].setEncoding('utf8').once('data', (text) => {
      clearTimeout(timer);
      resolve(text.trim());
    });
    client.exited.then(() => {
      clearTimeout(timer);
      reject(new Error(`the client ended at once\n${client.stderr}`));
    });
  });
  // The shell that announced became the program.
  [client.display, client.pid] = [announced.split(' ')[0], Number(announced.split(' ')[1])];
  const onDisplay = { env: { ...process.env, DISPLAY: client.display } };

  /** The X11 ids of the visible windows of a class, once there is one. */
  client.waitForWindow = async (className = 'MirnClient', { waitFor = timeout } = {}) => {
    const deadline = Date.now() + waitFor;
    for (;;) {
      const found = await run('xdotool', ['search', '--onlyvisible', '--class', className], onDisplay).catch(
        () => null,
      );
      const ids = found?.stdout.split('\n').filter(Boolean) ?? [];
      if (ids.length) return ids;
      if (child.exitCode !== null) throw new Error(`the client ended before its window showed\n${client.stderr}`);
      if (Date.now() > deadline) throw new Error(`no visible window of class ${className} within ${waitFor} ms`);
      await sleep(100);
    }
  };

  /** A picture of the whole screen, as PNG. */
  client.screenshot = async (file) => {
    await run('import', ['-window', 'root', file], onDisplay);
    return file;
  };

  /** Ends the program as a log-off would, and gives its exit code once the display is gone too. */
  client.quit = async () => {
    process.kill(client.pid, 'SIGTERM');
    const exit = await Promise.race([client.exited, sleep(timeout)]);
    if (!exit) throw new Error(`the client was still running ${timeout} ms after SIGTERM`);
    return exit.code;
  };

  client.run = (command, args) => run(command, args, onDisplay);

  // Each process is asked to end by the one that started it, so that every one is reaped: this system's first
  // process reaps no orphans.
  client.stop = async () => {
    const running = () => child.exitCode === null && child.signalCode === null;
    if (running()) {
      process.kill(client.pid, 'SIGTERM');
      await Promise.race([client.exited, sleep(5000)]);
    }
    if (running()) process.kill(-child.pid, 'SIGTERM');
    await Promise.race([client.exited, sleep(2000)]);
    endProcessGroup(child);
    rmSync(folder, { recursive: true, force: true });
  };
  return client;
}
