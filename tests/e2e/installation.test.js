import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { homedir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { expect, test } from './kit/fixtures.js';
import { freshFolder } from './kit/launcher.js';
import { windowsPath } from './kit/programs.js';

// A download that carries the setup program runs it, but only when the setup is whole; an installation under the
// former executable name moves to the current one with its uninstall entry and shortcuts.

// The kit removes its fresh folders once the launchers that ran in them have ended.
const installFolder = () => freshFolder('mirn-install-');

const exe = (project) => (project.platform === 'wine' ? '.exe' : '');
const built = (project, name) => join(project.build, `${name}${exe(project)}`);
/** A path as the program sees it. */
const seen = (project, path) => (project.platform === 'wine' ? windowsPath(path) : path);

/** This build with `payload` appended and a trailer that describes it, or a damaged digest when asked. */
function carrying(project, folder, payload, { damaged = false } = {}) {
  const digest = createHash('sha256').update(payload).digest();
  if (damaged) digest[0] ^= 1;
  const size = Buffer.alloc(8);
  size.writeBigUInt64LE(BigInt(payload.length));
  // Each copy has a name of its own: the last one may still be ending.
  const file = join(folder, `Mirn Client Setup${damaged ? ' damaged' : ''}${exe(project)}`);
  writeFileSync(
    file,
    Buffer.concat([
      readFileSync(built(project, 'mirn-headless')),
      payload,
      size,
      digest,
      Buffer.from('QuarlixSetupV1!!'),
    ]),
    { mode: 0o755 },
  );
  return file;
}

/** A Windows tool in this checkout's Wine prefix. */
const underWine = (project, ...args) =>
  execFileSync(join(project.root, 'tools/with-wine.sh'), args, { stdio: ['ignore', 'pipe', 'pipe'] }).toString();

const UNINSTALL = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quarlix.Launcher_is1';
const SHELL_FOLDERS = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders';
const PREFIX_FOLDERS = {
  Desktop: '%USERPROFILE%\\Desktop',
  Programs: '%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs',
};

/** The value of a registry entry as reg.exe prints it, or undefined. */
function registryValue(project, key, name) {
  try {
    const line = underWine(project, 'reg.exe', 'query', key, '/v', name)
      .split(/\r?\n/)
      .find((l) => l.trim().startsWith(name));
    return line?.trim().split(/\s{2,}|\t/)[2];
  } catch {
    return undefined;
  }
}

/** A path that a program under Wine named, on this side. */
function prefixPath(project, path) {
  if (/^[zZ]:/.test(path)) return path.slice(2).replaceAll('\\', '/');
  const cache = process.env.XDG_CACHE_HOME ?? join(homedir(), '.cache');
  const checkout = createHash('md5').update(project.root.replace(/\/$/, '')).digest('hex').slice(0, 16);
  return join(cache, 'mirn/wine/prefixes', checkout, 'drive_c', path.slice(3).replaceAll('\\', '/'));
}

async function until(check, what, timeout = 30_000) {
  const deadline = Date.now() + timeout;
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`${what} did not happen within ${timeout} ms`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

test('a download that carries a whole setup runs it and ends; a damaged one says so and starts the launcher @system', async ({
  startLauncher,
  project,
}) => {
  const folder = installFolder();
  const record = join(folder, 'setup-ran.txt');
  const payload = readFileSync(built(project, 'stand-in-setup'));
  const environment = { MIRN_SETUP_RECORD: seen(project, record) };

  const damaged = await startLauncher({ program: carrying(project, folder, payload, { damaged: true }), environment });
  await damaged.waitFor((l) => l.errorBox === 'Mirn Client setup: embedded setup checksum failed');
  await damaged.waitForWindow('main', 'show');
  expect(existsSync(record)).toBe(false);
  await damaged.stop();

  const whole = await startLauncher({ program: carrying(project, folder, payload), environment });
  expect((await whole.waitForExit()).code).toBe(0);
  const [program, ...args] = readFileSync(record, 'utf8').trim().split(/\r?\n/);
  expect(args).toEqual(['/NORESTART']);
  const setupFolder = dirname(project.platform === 'wine' ? prefixPath(project, program) : program);
  expect(basename(program.replaceAll('\\', '/'))).toBe('Quarlix-Launcher-Setup.exe');
  expect(basename(setupFolder)).toMatch(/^Quarlix-Setup-[0-9a-f]{16}$/);
  // The setup and its folder are removed once it has ended.
  expect(existsSync(setupFolder)).toBe(false);
  expect(whole.processes).toEqual([]);
});

test('an installation under the former name moves to the current one, with its entry and shortcuts @system', async ({
  startLauncher,
  project,
}) => {
  test.setTimeout(120_000);
  const root = installFolder();
  const folder = join(root, 'Quarlix Launcher');
  mkdirSync(folder);
  const former = join(folder, 'Quarlix Launcher.exe');
  copyFileSync(built(project, 'mirn-headless'), former);
  writeFileSync(`${former}.old`, 'left over by an update');
  const current = join(folder, 'Mirn Client.exe');
  const wine = project.platform === 'wine';
  const desktop = join(root, 'Desktop');
  const programs = join(root, 'Programs');
  if (wine) {
    // The prefix's Desktop is this machine's home folder: the test gets folders of its own.
    for (const [name, path] of [
      ['Desktop', desktop],
      ['Programs', programs],
    ]) {
      mkdirSync(path);
      underWine(
        project,
        'reg.exe',
        'add',
        SHELL_FOLDERS,
        '/v',
        name,
        '/t',
        'REG_EXPAND_SZ',
        '/d',
        windowsPath(path),
        '/f',
      );
    }
    underWine(project, 'reg.exe', 'add', UNINSTALL, '/v', 'InstallLocation', '/d', windowsPath(folder), '/f');
    writeFileSync(join(desktop, 'Quarlix Launcher.lnk'), 'a shortcut of the former name');
  }
  try {
    const launcher = await startLauncher({ program: former });
    await until(() => launcher.processes.some((p) => p.arguments?.[1] === '--renamed'), 'the start under the new name');
    const renamed = launcher.processes.find((p) => p.arguments?.[1] === '--renamed');
    await renamed.waitFor((l) => l.window === 'main' && 'show' in l, { timeout: 60_000 });
    expect(readFileSync(current).equals(readFileSync(built(project, 'mirn-headless')))).toBe(true);
    await until(() => !existsSync(former) && !existsSync(`${former}.old`), 'the clean-up of the former name');
    if (!wine) return;

    expect(registryValue(project, UNINSTALL, 'DisplayName')).toBe('Mirn Client');
    expect(registryValue(project, UNINSTALL, 'DisplayIcon')?.toLowerCase()).toBe(windowsPath(current).toLowerCase());
    await until(() => existsSync(join(folder, '.shortcut')), 'the shortcut upkeep');
    expect(readFileSync(join(folder, '.shortcut'), 'utf8')).toBe('6');
    expect(existsSync(join(desktop, 'Quarlix Launcher.lnk'))).toBe(false);
    // Read back: each shortcut names the new executable. Wine keeps a link's application id in memory only and
    // saves none, so that one cannot be read back here.
    for (const shortcut of [join(desktop, 'Mirn Client.lnk'), join(programs, 'Mirn Client.lnk')]) {
      const bytes = readFileSync(shortcut);
      // Wide texts start at any byte; both alignments are read.
      const text = [bytes, bytes.subarray(1)]
        .map((b) => b.toString('utf16le'))
        .join('\n')
        .toLowerCase();
      expect(text, shortcut).toContain(windowsPath(current).toLowerCase());
    }
  } finally {
    if (wine) {
      for (const [name, path] of Object.entries(PREFIX_FOLDERS)) {
        underWine(project, 'reg.exe', 'add', SHELL_FOLDERS, '/v', name, '/t', 'REG_EXPAND_SZ', '/d', path, '/f');
      }
      underWine(project, 'reg.exe', 'delete', UNINSTALL, '/f');
    }
  }
});
