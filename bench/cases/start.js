// How fast the launcher starts, beside references started the same way on the same machine:
// - the real window, from the start to its being visible, beside a bare window of the same host with an empty page;
// - the headless program, from the start to the first reply, beside a Java hello-world from start to exit;
// - the headless program's resident memory once idle, beside the 20 MB it may take.
import { execFile, spawn } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { freshFolder, startLauncher } from '../../tests/e2e/kit/launcher.js';
import { inTurns, lowest, median, timed } from '../turns.js';

const run = promisify(execFile);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const ROUNDS = 9;
// The window's start swings most with the machine's load, so it gets more rounds to find the quiet moments.
const WINDOW_ROUNDS = 15;

async function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const number = await new Promise((resolve) => xvfb.stdio[3].once('data', (data) => resolve(String(data).trim())));
  const display = `:${number}`;
  const openbox = spawn('openbox', [], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
  await sleep(500);
  return {
    display,
    stop() {
      openbox.kill();
      xvfb.kill();
    },
  };
}

/** Milliseconds from the start of `program` to a visible window of the class MirnClient. */
async function timeToWindow(display, program, args = []) {
  const home = freshFolder('mirn bench ');
  mkdirSync(join(home, 'run'), { mode: 0o700 });
  const env = {
    ...process.env,
    DISPLAY: display,
    APPDATA: home,
    XDG_RUNTIME_DIR: join(home, 'run'),
    NO_AT_BRIDGE: '1',
  };
  const started = performance.now();
  const child = spawn(program, args, { env, stdio: 'ignore' });
  try {
    for (;;) {
      const found = await run('xdotool', ['search', '--onlyvisible', '--class', 'MirnClient'], { env }).catch(
        () => null,
      );
      if (found?.stdout.trim()) return performance.now() - started;
      if (performance.now() - started > 20_000) throw new Error(`${program} showed no window within 20 s`);
      await sleep(5);
    }
  } finally {
    child.kill('SIGTERM');
    await new Promise((resolve) => (child.exitCode === null ? child.once('exit', resolve) : resolve()));
    rmSync(home, { recursive: true, force: true });
  }
}

async function javaHelloWorld() {
  const folder = freshFolder('mirn bench java ');
  writeFileSync(
    join(folder, 'Hello.java'),
    'class Hello { public static void main(String[] a) { System.out.println("hello"); } }',
  );
  await run('javac', ['-d', folder, join(folder, 'Hello.java')]);
  return {
    time: async () => (await timed(() => run('java', ['-Xshare:auto', '-cp', folder, 'Hello']))).ms,
    remove: () => rmSync(folder, { recursive: true, force: true }),
  };
}

async function headlessRound(build) {
  const project = { platform: 'linux', build, timeout: 20_000 };
  const started = performance.now();
  const launcher = await startLauncher(project);
  try {
    await launcher.request('sysInfo');
    const toReply = performance.now() - started;
    await sleep(2000);
    const status = readFileSync(`/proc/${launcher.child.pid}/status`, 'utf8');
    const residentKb = Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
    return { toReply, residentMb: residentKb / 1024 };
  } finally {
    await launcher.stop();
  }
}

export default async function measure({ build }) {
  const rows = [];
  const screen = await startDisplay();
  try {
    const windows = await inTurns(WINDOW_ROUNDS, {
      bare: () => timeToWindow(screen.display, join(build, 'bench-window-bare')),
      ours: () => timeToWindow(screen.display, join(build, 'mirn-client')),
    });
    rows.push({
      name: 'start to window shown',
      value: lowest(windows.ours),
      reference: lowest(windows.bare),
      unit: 'ms',
      limit: 1.5,
      note: 'reference: a bare window of the same host with an empty page',
    });
  } finally {
    screen.stop();
  }

  const java = await javaHelloWorld();
  try {
    const headless = await inTurns(ROUNDS, { java: java.time, ours: () => headlessRound(build) });
    rows.push({
      name: 'headless start to first reply',
      value: lowest(headless.ours, 'toReply'),
      reference: lowest(headless.java),
      unit: 'ms',
      limit: 1,
      note: 'reference: a Java hello-world from start to exit',
    });
    rows.push({
      name: 'headless resident memory, idle',
      value: median(headless.ours, 'residentMb'),
      reference: 20,
      unit: 'MB',
      limit: 1,
      note: 'reference: the 20 MB it may take',
    });
  } finally {
    java.remove();
  }
  return rows;
}
