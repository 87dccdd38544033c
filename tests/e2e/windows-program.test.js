import { execFile, spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { expect, test } from './kit/fixtures.js';
import { endWineSession, windowsPath } from './kit/programs.js';

// Mirn Client.exe itself under Wine: without WebView2, and against the stand-in loader that the build puts in
// webview2-stand-in/, which records every call the window host makes.

const run = promisify(execFile);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const PROGRAM = 'Mirn Client.exe';

test.skip(({ project }) => project.platform !== 'wine', 'the Windows program');

/**
 * Starts a copy of the program from a folder of its own, with `beside` copied next to it. Wine gives every process
 * its own APPDATA, so a batch file sets ours; its folder has no blank, which Wine's cmd would not take.
 */
async function startProgram(project, { beside = [], environment = {} } = {}) {
  // The program's windows must land on the display started below.
  await endWineSession(project);
  const folder = mkdtempSync(join(tmpdir(), 'mirn-program-'));
  const appData = join(folder, 'App Daten');
  mkdirSync(appData);
  for (const file of [join(project.build, PROGRAM), ...beside]) {
    copyFileSync(file, join(folder, file.split('/').pop()));
  }
  writeFileSync(join(folder, 'run.cmd'), `@set "APPDATA=${windowsPath(appData)}"\r\n@"%~dp0${PROGRAM}"\r\n`);

  const started = { folder, appData, dataDir: join(appData, '.quarlix-launcher'), stderr: '' };
  const announce = 'printf "%s\\n" "$DISPLAY" >&3; exec "$@"';
  const child = spawn(
    join(project.root, 'tools/with-display.sh'),
    [
      'sh',
      '-c',
      announce,
      'program',
      join(project.root, 'tools/with-wine.sh'),
      'cmd',
      '/c',
      windowsPath(join(folder, 'run.cmd')),
    ],
    { env: { ...process.env, ...environment }, detached: true, stdio: ['ignore', 'ignore', 'pipe', 'pipe'] },
  );
  child.stderr.setEncoding('utf8').on('data', (text) => (started.stderr += text));
  started.exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  started.display = await new Promise((resolve) =>
    child.stdio[3].setEncoding('utf8').once('data', (t) => resolve(t.trim())),
  );
  started.onDisplay = (command, args) => run(command, args, { env: { ...process.env, DISPLAY: started.display } });
  started.stop = () => {
    if (child.exitCode === null) {
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch {}
    }
    rmSync(folder, { recursive: true, force: true });
  };
  return started;
}

async function until(what, test, timeout) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`gave up waiting for ${what}`);
    await sleep(200);
  }
}

/** The visible X windows titled "Mirn Client", with their sizes. */
async function visibleWindows(program) {
  const found = await program
    .onDisplay('xdotool', ['search', '--onlyvisible', '--name', '^Mirn Client$'])
    .catch(() => null);
  const ids = found?.stdout.split('\n').filter(Boolean) ?? [];
  return Promise.all(
    ids.map(async (id) => {
      const { stdout } = await program.onDisplay('xdotool', ['getwindowgeometry', id]);
      const [, width, height] = stdout.match(/Geometry: (\d+)x(\d+)/);
      return { id, width: Number(width), height: Number(height) };
    }),
  );
}

const readIfThere = (file) => (existsSync(file) ? readFileSync(file, 'utf8') : '');

test.describe('the Windows program @system', () => {
  let program;
  test.afterEach(async ({}, testInfo) => {
    if (program && testInfo.status !== testInfo.expectedStatus) {
      const log = readIfThere(join(program.dataDir, 'logs', 'launcher.log'));
      const calls = program.record ? readIfThere(program.record) : '';
      const body = [program.stderr, log && `log:\n${log}`, calls && `calls:\n${calls}`].filter(Boolean).join('\n\n');
      await testInfo.attach('program', { body, contentType: 'text/plain' });
    }
    if (program?.record) rmSync(program.record, { force: true });
    program?.stop();
    program = undefined;
  });

  test('is a GUI program that imports only system DLLs and carries its icon, version and manifest', async ({
    project,
  }) => {
    const file = join(project.build, PROGRAM);
    const { stdout: headers } = await run('x86_64-w64-mingw32-objdump', ['-p', file], { maxBuffer: 64 << 20 });
    expect(headers).toContain('(Windows GUI)');
    const imports = [...headers.matchAll(/DLL Name: (\S+)/g)].map(([, name]) => name.toLowerCase());
    const system = [
      'advapi32',
      'bcrypt',
      'comdlg32',
      'crypt32',
      'dnsapi',
      'dwmapi',
      'gdi32',
      'imm32',
      'iphlpapi',
      'kernel32',
      'msvcrt',
      'ole32',
      'oleaut32',
      'propsys',
      'psapi',
      'shcore',
      'shell32',
      'shlwapi',
      'user32',
      'ws2_32',
      'normaliz',
      'wldap32',
      'secur32',
      'winmm',
      'version',
      'userenv',
      'ntdll',
      'uxtheme',
    ];
    expect(imports.length).toBeGreaterThan(0);
    for (const name of imports) expect(system, `${name} is not a system DLL`).toContain(name.replace(/\.dll$/, ''));

    const { stdout: resources } = await run('x86_64-w64-mingw32-windres', ['-i', file, '-J', 'coff', '-O', 'rc'], {
      maxBuffer: 64 << 20,
    });
    expect(resources).toMatch(/^2 14 \/\* RT_GROUP_ICON \*\//m);
    expect(resources).toMatch(/^1 24 \/\* RT_MANIFEST \*\//m);
    const version = readFileSync(join(project.root, 'CMakeLists.txt'), 'utf8').match(/VERSION (\d+\.\d+\.\d+)/)[1];
    expect(resources).toContain(`FILEVERSION ${version.replaceAll('.', ', ')}, 0`);
    expect(resources).toMatch(/VALUE "ProductName", "Mirn Client"/);
  });

  test('without WebView2 it logs why, says so in a box and ends', async ({ project }) => {
    program = await startProgram(project);
    const log = join(program.dataDir, 'logs', 'launcher.log');
    // The first Windows program of a run also waits for Wine's own start, which a busy machine makes slow.
    await until(
      'the log line',
      () => readIfThere(log).includes('webview: the WebView2 runtime is not installed'),
      3 * project.timeout,
    );
    // The main window stays hidden, so the one that shows is the box.
    const [box] = await until(
      'the message box',
      () => visibleWindows(program).then((w) => w.length && w),
      project.timeout,
    );
    expect(box.width).toBeLessThan(1100);
    await program.onDisplay('wmctrl', ['-i', '-c', box.id]);
    expect(await program.exited).toBe(0);
    expect(existsSync(join(program.dataDir, 'window.json'))).toBe(false);
  });

  test('opens its window against a stand-in loader, in the order the runtime needs', async ({ project }) => {
    const record = join(tmpdir(), `mirn-stand-in-${process.pid}-${Date.now()}.txt`);
    program = await startProgram(project, {
      beside: [join(project.build, 'webview2-stand-in', 'WebView2Loader.dll')],
      environment: { MIRN_STAND_IN_RECORD: windowsPath(record), MIRN_STAND_IN_READY: '1' },
    });
    program.record = record;
    // The stand-in posts the page's uiReady once the page has been navigated to; that shows the window.
    await until('the window to show', () => readIfThere(record).includes('parent shown'), project.timeout);
    const [window] = await visibleWindows(program);
    expect(window).toMatchObject({ width: 1280, height: 800 });
    // The icon group of the resources reached the window; the custom frame leaves it without decorations.
    const { stdout: hints } = await program.onDisplay('xprop', ['-id', window.id, '_NET_WM_ICON', '_MOTIF_WM_HINTS']);
    expect(hints).toMatch(/_NET_WM_ICON\(CARDINAL\) = \s*Icon \(\d+ x \d+\)/);
    expect(hints).toMatch(/_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = 0x\w+, 0x\w+, 0x0,/);

    const calls = readIfThere(record).split('\n');
    const at = (start) => calls.findIndex((line) => line.startsWith(start));
    expect(calls[0]).toBe(
      `CreateCoreWebView2EnvironmentWithOptions - ${windowsPath(join(program.dataDir, 'webview'))}`,
    );
    expect(at('AreDevToolsEnabled 0')).toBeGreaterThan(0);
    expect(at('AddScriptToExecuteOnDocumentCreated ')).toBeLessThan(at('Navigate '));
    expect(calls[at('Navigate ')]).toMatch(/^Navigate http:\/\/127\.0\.0\.1:\d+\/index\.html$/);
    expect(calls[at('AddScriptToExecuteOnDocumentCreated ')]).toContain('window.rpc');

    await program.onDisplay('wmctrl', ['-i', '-c', window.id]);
    expect(await program.exited).toBe(0);
    const placement = JSON.parse(readFileSync(join(program.dataDir, 'window.json'), 'utf8'));
    expect(placement).toMatchObject({ max: false, w: 1280, h: 800 });
  });
  test('a page whose process ends is loaded again; ending again frames the window, which then closes', async ({
    project,
  }) => {
    const record = join(tmpdir(), `mirn-stand-in-${process.pid}-${Date.now()}.txt`);
    program = await startProgram(project, {
      beside: [join(project.build, 'webview2-stand-in', 'WebView2Loader.dll')],
      environment: {
        MIRN_STAND_IN_RECORD: windowsPath(record),
        MIRN_STAND_IN_READY: '1',
        MIRN_STAND_IN_PAGE_ENDS: '2',
      },
    });
    program.record = record;
    const log = join(program.dataDir, 'logs', 'launcher.log');
    await until('the frame', () => readIfThere(log).includes('giving the window its system frame'), project.timeout);
    expect(readIfThere(log)).toContain("page: the page's process ended - loading it again");
    const calls = readIfThere(record).split('\n');
    expect(calls.filter((line) => line.startsWith('Navigate '))).toHaveLength(2);
    // The webview shrank into the client area that the system's frame leaves.
    const [width, height] = calls
      .findLast((line) => line.startsWith('Bounds '))
      .slice(7)
      .split('x')
      .map(Number);
    expect(width).toBeLessThan(1280);
    expect(height).toBeLessThan(800);

    // The box first, which is the smaller window, then the main window as a player closes it.
    const windows = await until(
      'both windows',
      () => visibleWindows(program).then((w) => w.length === 2 && w),
      project.timeout,
    );
    const [box, main] = windows.sort((a, b) => a.width - b.width);
    await program.onDisplay('wmctrl', ['-i', '-c', box.id]);
    await program.onDisplay('wmctrl', ['-i', '-c', main.id]);
    expect(await program.exited).toBe(0);
  });
});
