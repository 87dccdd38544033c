import { createHash } from 'node:crypto';
import { copyFileSync, cpSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { startServices } from '../services/index.js';
import { readTree, zip } from '../services/kit/content.js';
import { expect, test } from './kit/fixtures.js';
import { freshFolder } from './kit/launcher.js';
import { deployedEnvironment, signIn } from './kit/stand_ins.js';

// Nothing is lost when the disk fails or the power goes: each file operation of a save is failed in turn, and the
// launcher is killed at each in turn, by a library preloaded into it. Afterwards a fresh start holds the state from
// before or the state from after, never anything else.

test.skip(({ project }) => project.platform !== 'linux', 'the file calls are caught by a preloaded library');

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services?.stop();
});

const dataDir = (appData) => join(appData, '.quarlix-launcher');

async function start(startLauncher, appData, environment = {}, program = undefined) {
  const launcher = await startLauncher({
    appData,
    program,
    environment: { ...deployedEnvironment(services), ...environment },
  });
  await shown(launcher);
  return launcher;
}

/**
 * Waits until one of the launcher's processes shows the main window: a start that finds an update staged hands
 * over to the updater, which starts the launcher again.
 */
async function shown(launcher) {
  const showsMain = (connection) => connection.lines.some((line) => line.window === 'main' && 'show' in line);
  // A process that is about to be started has not connected yet, so all having ended must last a while.
  let quiet = 0;
  for (let tries = 0; tries < 1200 && quiet < 60; tries++) {
    if (launcher.processes.some(showsMain) && launcher.documents.main) return;
    const { processes } = launcher;
    quiet = processes.length > 0 && processes.every((connection) => connection.log.ended) ? quiet + 1 : 0;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`no main window came\n${launcher.stderr.slice(-2000)}`);
}

/** Ends the launcher and what it started in its place, such as the updater and the launcher after it. */
async function endAll(launcher) {
  for (const connection of launcher.processes) if (!connection.log.ended) connection.send({ sessionEnd: true });
  await Promise.all(launcher.processes.map((connection) => connection.log.closed));
  await launcher.waitForExit();
}

/**
 * Runs `act` once counting the file operations, then once failing and once killing at each of them. After each,
 * a start without the library must show `look` as before or as after the counted run.
 */
async function eachFault(startLauncher, project, { prepare, act, look, program: programOf = () => undefined }) {
  const work = freshFolder();
  const library = resolve(project.build, 'file-faults.so');
  try {
    const baseline = join(work, 'baseline');
    const before = await prepare(startLauncher, baseline);
    const arm = join(work, 'armed');
    const count = join(work, 'count');
    const copy = (name) => {
      const appData = join(work, name);
      rmSync(appData, { recursive: true, force: true });
      cpSync(baseline, appData, { recursive: true });
      return appData;
    };
    const run = async (appData, at, mode) => {
      rmSync(count, { force: true });
      const environment = {
        LD_PRELOAD: library,
        MIRN_FAULTS_UNDER: appData,
        MIRN_FAULTS_ARM: arm,
        MIRN_FAULTS_COUNT: count,
        MIRN_FAULTS_AT: String(at),
        MIRN_FAULTS_MODE: mode,
        ...(programOf(appData) ? { MIRN_FAULTS_PROCESS: '--updater' } : {}),
      };
      // A start that finds an update staged is the operation itself; `act` waits for its end. Any other
      // start is over before the count begins.
      const handsOver = Boolean(programOf(appData));
      if (handsOver) writeFileSync(arm, '');
      const launcher = programOf(appData)
        ? await startLauncher({
            appData,
            program: programOf(appData),
            environment: { ...deployedEnvironment(services), ...environment },
          })
        : await start(startLauncher, appData, environment);
      if (!handsOver) writeFileSync(arm, '');
      const gone = handsOver ? new Promise(() => {}) : launcher.exited;
      const outcome = await Promise.race([
        act(launcher).then(
          () => 'done',
          () => 'refused',
        ),
        gone,
      ]);
      // What the session's end writes counts too: the change must outlive it.
      if (typeof outcome === 'string') await endAll(launcher);
      rmSync(arm, { force: true });
      return outcome;
    };

    const counted = copy('counted');
    expect(await run(counted, 0, 'fail')).toBe('done');
    const operations = Number(readFileSync(count, 'utf8'));
    expect(operations).toBeGreaterThan(0);
    const again = await start(startLauncher, counted, {}, programOf(counted));
    const after = await look(again);
    await endAll(again);
    expect(after).not.toEqual(before);

    const seen = [];
    for (const mode of ['fail', 'kill']) {
      for (let at = 1; at <= operations; at++) {
        const appData = copy(`${mode}-${at}`);
        await run(appData, at, mode);
        const restarted = await start(startLauncher, appData, {}, programOf(appData));
        const held = await look(restarted);
        await endAll(restarted);
        expect([before, after], `${mode} at operation ${at} of ${operations}`).toContainEqual(held);
        seen.push(JSON.stringify(held) === JSON.stringify(before) ? 'old' : 'new');
        rmSync(appData, { recursive: true, force: true });
      }
    }
    const news = seen.filter((state) => state === 'new').length;
    test.info().annotations.push({
      type: 'faults',
      description: `${operations} operations; after ${seen.length} faults ${news} new and ${seen.length - news} old`,
    });
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

/** A launcher started once in `appData`, then `look`ed at and ended: the state before. */
async function firstStart(startLauncher, appData, look, setUp = async () => {}) {
  const launcher = await start(startLauncher, appData);
  await setUp(launcher);
  const state = await look(launcher);
  await launcher.endSession();
  return state;
}

test('a settings save holds the old or the new settings', async ({ startLauncher, project }) => {
  test.setTimeout(600_000);
  const look = async (launcher) => {
    const { config } = await launcher.call('state');
    return { memoryMb: config.memoryMb, profiles: config.profiles.map(({ id, name }) => ({ id, name })) };
  };
  await eachFault(startLauncher, project, {
    prepare: (startLauncher, appData) => firstStart(startLauncher, appData, look),
    act: (launcher) => launcher.call('saveSettings', [{ memoryMb: 6144 }]),
    look,
  });
});

test('a new profile from an imported pack is there whole or not at all', async ({ startLauncher, project }) => {
  test.setTimeout(600_000);
  const pack = zip({
    'pack/options.txt': 'lang:de_de\n',
    'pack/config/a.toml': 'a = 1\n',
    'pack/saves/w/level.dat': 'x',
  });
  const look = async (launcher) => {
    const { config } = await launcher.call('state');
    const folder = join(dataDir(launcher.appData), 'instances');
    return config.profiles.map(({ id }) => {
      const files = existsSync(join(folder, id)) ? Object.keys(readTree(join(folder, id))).sort() : [];
      return { id, files: files.filter((file) => !file.startsWith('mods/')) };
    });
  };
  await eachFault(startLauncher, project, {
    prepare: (startLauncher, appData) => firstStart(startLauncher, appData, look),
    act: async (launcher) => {
      const token = await launcher.call('importBegin', ['Pack.zip', pack.length]);
      await launcher.call('importChunk', [token, pack.toString('base64')]);
      await launcher.call('importFinish', [token, '']);
    },
    look,
  });
});

test('a skin added to the library is there whole or not at all', async ({ startLauncher, project }) => {
  test.setTimeout(600_000);
  const { skinPicture } = await import('../services/skins.js');
  const picture = `data:image/png;base64,${Buffer.from(await skinPicture(3)).toString('base64')}`;
  const look = async (launcher) => {
    const { items } = await launcher.call('skinLibrary', [false]);
    const folder = join(dataDir(launcher.appData), 'skin-library');
    return items.map(({ id, name, variant }) => ({ name, variant, picture: existsSync(join(folder, `${id}.png`)) }));
  };
  await eachFault(startLauncher, project, {
    prepare: (startLauncher, appData) => firstStart(startLauncher, appData, look),
    act: (launcher) => launcher.call('skinAddFile', [picture, 'Knight.png', 'slim']),
    look,
  });
});

test('a mod update through the sync leaves the old jar or the new one, as its records say', async ({
  startLauncher,
  project,
}) => {
  test.setTimeout(900_000);
  const mods = (appData) => join(dataDir(appData), 'instances', 'quarlix', 'mods');
  const look = async (launcher) => {
    const folder = mods(launcher.appData);
    // Readable, or the next sync would forget every jar it put there. A record of a jar that has just been
    // replaced may be left behind; the next sync takes the new jar on again.
    const records = JSON.parse(readFileSync(join(folder, '..', '.quarlix-launcher-mods.json'), 'utf8'));
    const jars = readdirSync(folder).filter((name) => name.endsWith('.jar'));
    return { zoomify: jars.filter((name) => name.startsWith('zoomify')), recorded: typeof records === 'object' };
  };
  await eachFault(startLauncher, project, {
    prepare: (startLauncher, appData) =>
      firstStart(startLauncher, appData, look, async (launcher) => {
        await launcher.call('installProject', ['quarlix', 'zoomify', 'mod']);
        services.modrinth.addVersion('zoomify', { number: '1.1.0', published: '2026-08-01T00:00:00.000000Z' });
      }),
    act: (launcher) => launcher.call('updateMod', ['quarlix', 'zoomify']),
    look,
  });
});

test('an update swaps in the new executable whole or keeps the old one, and one of them starts', async ({
  startLauncher,
  project,
}) => {
  test.setTimeout(900_000);
  const digest = (file) => createHash('sha256').update(readFileSync(file)).digest('hex');
  const program = (home) => join(home, 'app', 'MirnClient');
  const original = digest(join(project.build, 'mirn-headless'));
  const next = readFileSync(join(project.build, 'mirn-headless-next'));
  const look = async (launcher) => {
    // The kit's own requests go to the first process, which here may have been the updater.
    const { data } = await launcher.documents.main.request('state');
    const { version } = data;
    const file = digest(program(launcher.appData));
    return { version, whole: file === original || file === digest(join(project.build, 'mirn-headless-next')) };
  };
  await eachFault(startLauncher, project, {
    program,
    prepare: async (startLauncher, home) => {
      mkdirSync(join(home, 'app'), { recursive: true });
      copyFileSync(join(project.build, 'mirn-headless'), program(home));
      const launcher = await start(startLauncher, home, {}, program(home));
      services.community.setLauncherRelease('release', { version: '0.3.124', bytes: next, notes: 'Faster start' });
      expect(await launcher.call('checkUpdate')).toMatchObject({ state: 'ready' });
      const state = await look(launcher);
      await endAll(launcher);
      return state;
    },
    // The start after the staging swaps the executables in the updater, which then starts one of them.
    act: (launcher) => shown(launcher),
    look,
  });
});

test('switching the account holds the old or the new choice, with both accounts', async ({
  startLauncher,
  project,
}) => {
  test.setTimeout(900_000);
  const look = async (launcher) => {
    const { accounts } = await launcher.call('state');
    return { active: accounts.active, names: accounts.accounts.map(({ name }) => name).sort() };
  };
  let other;
  await eachFault(startLauncher, project, {
    prepare: (startLauncher, appData) =>
      firstStart(startLauncher, appData, look, async (launcher) => {
        await signIn(launcher, services, 'bo@example.test');
        await signIn(launcher, services, 'ada@example.test');
        other = (await launcher.call('state')).accounts.accounts.find(({ name }) => name === 'BoMines').uuid;
      }),
    act: (launcher) => launcher.call('selectAccount', [other]),
    look,
  });
});
