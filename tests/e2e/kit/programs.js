import { execFile, execFileSync, spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync } from 'node:fs';
import { homedir } from 'node:os';
import { isAbsolute, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { chromium } from '@playwright/test';

// Where the programs of a build are, and how each project starts them.

const root = fileURLToPath(new URL('../../..', import.meta.url));

/** The project's settings, from the metadata of playwright.config.js. */
export function projectOf(testInfo) {
  const { platform, build, timeout } = testInfo.project.metadata;
  return { platform, root, build: resolve(root, build), timeout };
}

/** A Linux path as Wine shows it to a Windows program. */
export const windowsPath = (path) => `Z:${path.replaceAll('/', '\\')}`;

// Wine takes APPDATA from its prefix's registry, over what the environment says; cmd sets it in the program's own.
// Wine writes each quote of cmd's line as \", which cmd does not read as a quote; a quote that cmd expands from a
// variable is one, so every argument is quoted that way and blanks in paths stay inside their argument.
const quote = '%MIRN_KIT_QUOTE%';
function underWine(file, args, appData, env) {
  const unsafe = args.find((arg) => /[&|<>^%!"\r\n]/.test(arg));
  if (unsafe !== undefined) throw new Error(`cmd would change this argument under Wine: ${unsafe}`);
  env.MIRN_KIT_QUOTE = '"';
  const quoted = [file, ...args].map((arg) => `${quote}${arg}${quote}`);
  const line = `${appData === undefined ? '' : `set APPDATA=${appData}&&`}${quoted.join(' ')}`;
  return ['cmd.exe', '/c', line];
}

export function programCommand(project, program, args, variables) {
  const env = { ...process.env };
  for (const [name, value] of Object.entries(variables)) {
    if (value === undefined) delete env[name];
    else env[name] = value;
  }
  if (project.platform === 'wine') {
    if (env.DISPLAY === undefined) env.DISPLAY = wineDisplay();
    else if (env.DISPLAY !== wineDisplay()) sessionElsewhere = true;
    const file = isAbsolute(program) ? program : join(project.build, `${program}.exe`);
    if (!existsSync(file)) throw new Error(`${file} is missing: build it with ./dev debug windows`);
    const appData = env.APPDATA === undefined ? undefined : windowsPath(env.APPDATA);
    return {
      command: join(root, 'tools/with-wine.sh'),
      commandArgs: underWine(windowsPath(file), args, appData, env),
      env,
    };
  }
  const file = isAbsolute(program) ? program : join(project.build, program);
  if (!existsSync(file)) throw new Error(`${file} is missing: build it with ./dev debug`);
  return { command: file, commandArgs: args, env };
}

// A Wine session keeps the display of the program that began it, and its desktop closes a moment after the last
// program has left it: a program that starts meanwhile may put its windows on the closing desktop, where nobody
// else finds them. So this worker keeps one session: its Wine programs that name no display are on one that lasts
// as long as the worker, and a keeper holds the session and its desktop open between tests. A test that needs a
// session on a display of its own ends this one first, and the next test begins the kept one again.
let sharedDisplay;
let keeper;
// Until the first test has looked, a session of an earlier run may linger on a display that has gone.
let sessionElsewhere = true;

/** The display of this worker's Wine programs: the one there is, else an Xvfb that ends with the worker. */
export function wineDisplay() {
  sharedDisplay ??=
    process.env.DISPLAY ||
    execFileSync(join(root, 'tools/lasting-display.sh'), [String(process.pid)], { encoding: 'utf8' }).trim();
  return sharedDisplay;
}

function prefixEnvironment(project) {
  const cache = join(process.env.XDG_CACHE_HOME ?? join(homedir(), '.cache'), 'mirn', 'wine');
  const checkout = createHash('md5').update(project.root.replace(/\/$/, '')).digest('hex').slice(0, 16);
  return { ...process.env, WINEPREFIX: join(cache, 'prefixes', checkout) };
}

async function awaitSessionEnd(project) {
  if (keeper) {
    const ended = new Promise((done) => keeper.once('exit', done));
    if (keeper.exitCode === null && keeper.signalCode === null) {
      try {
        process.kill(-keeper.pid, 'SIGKILL');
      } catch {}
      await ended;
    }
    keeper = undefined;
  }
  const run = promisify(execFile);
  const env = prefixEnvironment(project);
  const waited = await run('wineserver', ['-w'], { env, timeout: 20_000 }).catch((error) => error);
  if (!(waited instanceof Error)) return;
  await run('wineserver', ['-k'], { env, timeout: 20_000 }).catch(() => {});
  await run('wineserver', ['-w'], { env, timeout: 60_000 });
}

// The keeper ends when this worker does, as its input then closes.
function keepSession(project) {
  if (keeper && keeper.exitCode === null && keeper.signalCode === null) return;
  keeper = spawn(join(root, 'tools/with-wine.sh'), [windowsPath(join(project.build, 'desktop-keeper.exe'))], {
    env: { ...process.env, DISPLAY: wineDisplay() },
    detached: true,
    stdio: ['pipe', 'ignore', 'ignore'],
  });
  keeper.unref();
  keeper.stdin.unref();
}

/**
 * Ends the Wine session of this checkout, for programs on a display of the caller's own: windows of a new session
 * land on the display of the program that begins it. The prefix is the tests' own and its tests run one at a time,
 * so whatever still runs in it is a leftover of an earlier test, and may end.
 */
export async function endWineSession(project) {
  await awaitSessionEnd(project);
  sessionElsewhere = true;
}

/** Before a test: the kept session runs, and one that began on a display other than the shared one has ended. */
export async function enterKeptWineSession(project) {
  if (sessionElsewhere) await awaitSessionEnd(project);
  sessionElsewhere = false;
  keepSession(project);
}

/** Debian's Chromium: Playwright's own download does not run here. Gives a function that launches it. */
export async function findChromium() {
  let executablePath;
  try {
    executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error('chromium is not on PATH; tools/setup.sh installs it');
  }
  // Root in a container has no user namespaces for Chromium's sandbox. Headless Chromium hides scroll bars, which
  // the window's webviews draw, and which take room from the page.
  return ({ scrollbars = false } = {}) =>
    chromium.launch({
      executablePath,
      chromiumSandbox: false,
      ignoreDefaultArgs: scrollbars ? ['--hide-scrollbars'] : [],
    });
}
