import { execFile, spawn } from 'node:child_process';
import { appendFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { endProcessGroup, freshFolder } from './kit/launcher.js';
import { endWineSession, programCommand, windowsPath } from './kit/programs.js';
import { deployedEnvironment } from './kit/stand_ins.js';

// The in-game overlay over a stand-in Minecraft.Windows.exe under Wine, on a display with a window manager, seen
// through the X server: Wine gives every top-level window an X window of its own.

const run = promisify(execFile);
const OVERLAY = { enabled: true, crosshair: true, crossStyle: 'plusdot', notifications: true, serverStatus: true };

test.describe.configure({ timeout: 240_000 });

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services.stop();
});

/** A display of our own with openbox, shared by the launcher, its overlay and the stand-in game. */
async function startDisplay(project) {
  const child = spawn(
    join(project.root, 'tools/with-display.sh'),
    ['sh', '-c', 'printf "%s\\n" "$DISPLAY" >&3; exec sleep 1000'],
    { env: { ...process.env, DISPLAY: '' }, detached: true, stdio: ['ignore', 'ignore', 'ignore', 'pipe'] },
  );
  const display = await new Promise((resolve) =>
    child.stdio[3].setEncoding('utf8').once('data', (t) => resolve(t.trim())),
  );
  const env = { ...process.env, DISPLAY: display };
  const x = async (program, args) => (await run(program, args, { env }).catch((error) => error)).stdout ?? '';
  return {
    display,
    stop: () => endProcessGroup(child),
    /** {x, y, width, height, mapped} of each X window with this exact name. */
    windows: async (name) => {
      const ids = (await x('xdotool', ['search', '--name', `^${name}$`])).split('\n').filter(Boolean);
      const found = [];
      for (const id of ids) {
        const info = await x('xwininfo', ['-id', id]);
        const number = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)?.[1]);
        found.push({
          x: number('Absolute upper-left X'),
          y: number('Absolute upper-left Y'),
          width: number('Width'),
          height: number('Height'),
          mapped: /Map State: IsViewable/.test(info),
        });
      }
      return found;
    },
    /** The screen's pixel at (x, y) as [red, green, blue]; the screen is saved to `file` too. */
    tree: () => x('xwininfo', ['-root', '-tree']),
    pointer: async (...steps) => {
      await x('xdotool', steps.flat().map(String));
    },
    shoot: async (file) => {
      await run('import', ['-window', 'root', file], { env });
      return async (px, py) => {
        const { stdout } = await run('convert', [file, '-crop', `1x1+${px}+${py}`, '-depth', '8', 'txt:-']);
        return /\((\d+),(\d+),(\d+)/.exec(stdout).slice(1, 4).map(Number);
      };
    },
    /** The screen's row `y` from `x` on, `width` pixels, as [red, green, blue] each. */
    row: async (file, px, py, width) => {
      await run('import', ['-window', 'root', file], { env });
      const { stdout } = await run('convert', [file, '-crop', `${width}x1+${px}+${py}`, '-depth', '8', 'txt:-']);
      return [...stdout.matchAll(/^(\d+),0: \((\d+),(\d+),(\d+)/gm)].map((m) => m.slice(2, 5).map(Number));
    },
  };
}

/** The stand-in game, which follows the lines appended to its command file. */
function startGame(project, display) {
  const commands = test.info().outputPath('game-commands.txt');
  writeFileSync(commands, '');
  const program = join(project.build, 'stand-in-game', 'Minecraft.Windows.exe');
  const { command, commandArgs, env } = programCommand(project, program, [windowsPath(commands)], { DISPLAY: display });
  const child = spawn(command, commandArgs, { env, detached: true, stdio: 'ignore' });
  return { tell: (line) => appendFileSync(commands, `${line}\n`), stop: () => endProcessGroup(child) };
}

const STEVE = '0f3c6a2e5b8d4e1f9a7c2b4d6e8f0a1c';

async function storeLogin(project, appData, name) {
  const token = services.community.issueToken(STEVE, name);
  const { command, commandArgs, env } = programCommand(project, 'store-community-login', [token, STEVE, name], {
    APPDATA: appData,
  });
  await run(command, commandArgs, { env });
}

test('one overlay follows the stand-in game, hides without focus, shows chat notes and ends with the game @system', async ({
  startLauncher,
  project,
}) => {
  test.skip(project.platform !== 'wine', 'Minecraft for Windows runs on Windows only');
  await endWineSession(project);
  const screen = await startDisplay(project);
  const game = startGame(project, screen.display);
  try {
    // Steve logged in to the community before this start, so the launcher syncs from its start on, as the overlay does.
    const appData = join(freshFolder(), 'App Daten');
    mkdirSync(appData, { recursive: true });
    await storeLogin(project, appData, 'Steve');
    const launcher = await startLauncher({
      appData,
      environment: { ...deployedEnvironment(services), DISPLAY: screen.display },
    });
    await launcher.call('saveOverlay', [OVERLAY]);

    const overlayOver = async (client) => {
      const [overlay] = await screen.windows('Mirn Overlay');
      return (
        Boolean(client && overlay?.mapped) &&
        overlay.x === client.x &&
        overlay.y === client.y &&
        overlay.width === client.width
      );
    };
    const gameClient = async () => (await screen.windows('Minecraft')).find((w) => w.mapped);
    await expect.poll(async () => overlayOver(await gameClient()), { timeout: 60_000 }).toBe(true);
    const first = await gameClient();
    expect(first).toMatchObject({ width: 1280, height: 720 });

    // A second overlay process gives up at once and leaves the first alone.
    const { command, commandArgs, env } = programCommand(project, 'mirn-headless', ['--overlay'], {
      APPDATA: launcher.appData,
      DISPLAY: screen.display,
    });
    await run(command, commandArgs, { env, timeout: 30_000 });
    expect(await screen.windows('Mirn Overlay')).toHaveLength(1);

    const pixel = await screen.shoot(test.info().outputPath('overlay.png'));
    // The crosshair's dot in the middle, white over the sky; the clock panel's dark top left.
    const [red, green, blue] = await pixel(first.x + 640, first.y + 360);
    expect(Math.min(red, green, blue)).toBeGreaterThan(200);
    expect((await pixel(first.x + 30, first.y + 20))[2]).toBeLessThan(120);

    // Notes come from the syncs after the first, which only learns where the chat stands. The launcher syncs with
    // the same login, so the message waits until both have made their first.
    const firstSyncs = () => services.community.chat.syncs.filter((sync) => sync.uuid === STEVE && !sync.booted);
    await expect.poll(() => firstSyncs().length, { timeout: 60_000 }).toBeGreaterThanOrEqual(2);
    expect(firstSyncs()[0]).toEqual({ uuid: STEVE, client: 'app', booted: false, afterMsg: 0, afterEvent: 0 });
    services.community.chatAs('Alex', 'gg [img:a1b2c3]');
    const noteAt = [first.x + 0.7 * 1280 + 300, first.y + 13];
    const noteShows = async () => {
      const look = await screen.shoot(test.info().outputPath('note.png'));
      return (await look(...noteAt))[2] < 120;
    };
    await expect.poll(noteShows, { timeout: 60_000 }).toBe(true);
    await expect.poll(noteShows, { timeout: 60_000 }).toBe(false);

    // Edit mode: the overlay takes the mouse, a widget follows a drag, and Done saves and lets clicks through again.
    const data = join(launcher.appData, '.quarlix-launcher');
    await launcher.call('overlayEdit');
    const editing = test.info().outputPath('edit.png');
    const purple = ([red, green, blue]) => red > 110 && green < 110 && blue > 180;
    const doneRow = first.y + 720 - 30;
    const doneButton = async () => {
      const row = await screen.row(editing, first.x, doneRow, 1280);
      const xs = row.flatMap((rgb, i) => (purple(rgb) ? [i] : []));
      return xs.length > 20 ? Math.round((xs[0] + xs.at(-1)) / 2) : null;
    };
    await expect.poll(doneButton, { timeout: 30_000 }).not.toBeNull();
    await screen.pointer(['mousemove', first.x + 29, first.y + 442], ['mousedown', 1]);
    await screen.pointer(['mousemove', first.x + 300, first.y + 350]);
    await screen.pointer(['mousemove', first.x + 600, first.y + 300], ['mouseup', 1]);
    await expect.poll(() => existsSync(join(data, 'overlay-layout.json'))).toBe(true);
    const [keysX, keysY] = JSON.parse(readFileSync(join(data, 'overlay-layout.json'), 'utf8')).keys;
    expect(keysX).toBeCloseTo(590 / 1280, 2);
    expect(keysY).toBeCloseTo(290 / 720, 2);
    const done = await doneButton();
    await screen.pointer(['mousemove', first.x + done, doneRow], ['click', 1]);
    await expect.poll(() => existsSync(join(data, 'overlay-edit.flag'))).toBe(false);
    await expect.poll(async () => (await doneButton()) === null).toBe(true);

    game.tell('move 300 200 1000 600');
    await expect
      .poll(async () => {
        const client = await gameClient();
        return client?.width === 1000 && (await overlayOver(client));
      })
      .toBe(true);

    game.tell('other');
    await expect.poll(async () => (await screen.windows('Mirn Overlay'))[0]?.mapped).toBe(false);
    game.tell('game');
    await expect.poll(async () => overlayOver(await gameClient())).toBe(true);

    // Switched off, it ends by itself; the watcher starts no other.
    await launcher.call('saveOverlay', [{ ...OVERLAY, enabled: false }]);
    await expect.poll(async () => (await screen.windows('Mirn Overlay')).length, { timeout: 30_000 }).toBe(0);
    await launcher.call('saveOverlay', [OVERLAY]);
    await expect.poll(async () => (await screen.windows('Mirn Overlay')).length, { timeout: 60_000 }).toBe(1);

    // Without the game for eight passes in a row, it ends too.
    game.tell('exit');
    await expect.poll(async () => (await screen.windows('Mirn Overlay')).length, { timeout: 90_000 }).toBe(0);
    expect(services.community.violations).toEqual([]);
  } catch (error) {
    writeFileSync(test.info().outputPath('windows.txt'), await screen.tree());
    const processes = await run('ps', ['-eo', 'pid,args']).catch(() => ({ stdout: '' }));
    const programs = processes.stdout.split('\n').filter((l) => /\.exe/i.test(l));
    writeFileSync(test.info().outputPath('processes.txt'), programs.join('\n'));
    throw error;
  } finally {
    game.stop();
    screen.stop();
  }
});

test('without settings the overlay ends by itself, and on Linux at once @system', async ({ project }) => {
  const appData = test.info().outputPath('App Daten');
  const screen = project.platform === 'wine' ? await startDisplay(project) : null;
  try {
    // Its runtime folder holds the lock of its name, which would otherwise stay in the temp folder.
    const runtimeDir = test.info().outputPath('run');
    mkdirSync(runtimeDir, { recursive: true });
    const { command, commandArgs, env } = programCommand(project, 'mirn-headless', ['--overlay'], {
      APPDATA: appData,
      XDG_RUNTIME_DIR: runtimeDir,
      ...(screen ? { DISPLAY: screen.display } : {}),
    });
    // With the default settings it is switched off, which its first status pass notices.
    const { stdout, stderr } = await run(command, commandArgs, { env, timeout: 60_000 });
    expect(`${stdout}${stderr}`).toBe('');
    expect(existsSync(join(appData, '.quarlix-launcher', 'config.json'))).toBe(false);
  } finally {
    screen?.stop();
  }
});
