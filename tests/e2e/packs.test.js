import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { clientJar } from '../services/community.js';
import { startServices } from '../services/index.js';
import { jar, readTree, sha1, sha512, zip } from '../services/kit/content.js';
import { expect, test } from './kit/fixtures.js';
import { freshFolder } from './kit/launcher.js';
import { bootedPage } from './kit/page.js';
import { deployedEnvironment } from './kit/stand_ins.js';

// Packs come from strangers. Every format imports into a profile of its own, and a hostile pack writes nothing
// outside its instance and leaves no half-made profile behind.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services.stop();
});

const dataDir = (launcher) => join(launcher.appData, '.quarlix-launcher');
const instance = (launcher, id) => join(dataDir(launcher), 'instances', id);
const files = (folder) => (existsSync(folder) ? Object.keys(readTree(folder)).sort() : []);

async function start(startLauncher, options = {}) {
  const launcher = await startLauncher({
    ...options,
    environment: { ...deployedEnvironment(services), ...options.environment },
  });
  await launcher.waitForWindow('main', 'show');
  return launcher;
}

/** What the page does with a dropped file: pieces of 3 MiB as base64, then the import. */
async function drop(launcher, name, bytes, target = '') {
  const token = await launcher.call('importBegin', [name, bytes.length]);
  for (let at = 0; at < bytes.length; at += 3 << 20) {
    await launcher.call('importChunk', [token, bytes.subarray(at, at + (3 << 20)).toString('base64')]);
  }
  return launcher.request('importFinish', [token, target]);
}

const profileIds = async (launcher) => (await launcher.call('state')).config.profiles.map(({ id }) => id);

function put(folder, tree) {
  for (const [path, content] of Object.entries(tree)) {
    mkdirSync(dirname(join(folder, path)), { recursive: true });
    writeFileSync(join(folder, path), content);
  }
}

test('an exported profile opens with unzip and imports again with the same files, without worlds or logins', async ({
  startLauncher,
}) => {
  const home = freshFolder();
  mkdirSync(join(home, 'Downloads'));
  try {
    const launcher = await start(startLauncher, { environment: { USERPROFILE: home } });
    await launcher.call('createProfile', ['My Pack', false]);
    const id = (await launcher.call('state')).config.profiles.at(-1).id;
    const sodium = jar({ 'fabric.mod.json': { id: 'sodium', version: '0.6.0' } });
    put(instance(launcher, id), {
      'mods/sodium.jar': sodium,
      'mods/.duplicates/old-lithium.jar': 'old',
      'mods/quarlix-client-1_4_2.jar': clientJar('1.4.2'),
      'mods/launcher.lock': '',
      'config/sodium-options.json': '{"quality":"fancy"}',
      'config/quarlixclient-modules.json': '{}',
      'config/foo.part': 'half',
      'config/auth-token.txt': 'secret',
      'resourcepacks/.mirn-projects.json': '{}',
      'options.txt': 'fov:90\n',
      'servers.dat': 'servers',
      'saves/World/level.dat': 'world',
      'quarlix-backend.json': '{"token":"t"}',
    });

    await launcher.call('createProfile', ['Only Client', false]);
    const onlyClient = (await launcher.call('state')).config.profiles.at(-1).id;
    put(instance(launcher, onlyClient), { 'mods/quarlix-client-1_4_2.jar': clientJar('1.4.2') });
    expect(await launcher.request('exportProfile', [onlyClient])).toMatchObject({
      error: 'this profile has no mods or settings to export yet - start it once first',
    });

    const exported = await launcher.call('exportProfile', [id]);
    expect(exported).toMatchObject({ name: 'My_Pack.zpack', files: 5 });
    expect(exported.path).toBe(join(home, 'Downloads', 'My_Pack.zpack'));
    const listed = execFileSync('unzip', ['-Z1', exported.path], { encoding: 'utf8' }).trim().split('\n');
    expect(listed).toEqual([
      'zpack.json',
      'overrides/mods/.duplicates/old-lithium.jar',
      'overrides/mods/sodium.jar',
      'overrides/config/sodium-options.json',
      'overrides/options.txt',
      'overrides/servers.dat',
    ]);
    execFileSync('unzip', ['-tq', exported.path]);
    const manifest = JSON.parse(execFileSync('unzip', ['-p', exported.path, 'zpack.json'], { encoding: 'utf8' }));
    expect(manifest).toMatchObject({ format: 1, name: 'My Pack', loader: 'fabric', memoryMb: 0 });
    await launcher.call('exportCopy');
    await launcher.waitFor((line) => line.clipboardFiles?.[0] === exported.path);
    const second = await launcher.call('exportProfile', [id]);
    expect(second.name).toBe('My_Pack (2).zpack');
    rmSync(second.path);
    for (const method of ['exportCopy', 'exportReveal']) {
      expect(await launcher.request(method)).toMatchObject({ error: 'the exported file is gone - export again' });
    }

    const answer = await drop(launcher, exported.name, readFileSync(exported.path));
    expect(answer).toMatchObject({ ok: true, data: { id: 'my_pack-2' } });
    expect(answer.data.state.config.selectedProfile).toBe('my_pack-2');
    expect(files(instance(launcher, 'my_pack-2'))).toEqual([
      'config/sodium-options.json',
      'mods/.duplicates/old-lithium.jar',
      'mods/sodium.jar',
      'options.txt',
      'servers.dat',
    ]);
    expect(readFileSync(join(instance(launcher, 'my_pack-2'), 'mods/sodium.jar'))).toEqual(sodium);
    expect(existsSync(join(dataDir(launcher), 'backend.dat'))).toBe(false);
    expect(readdirSync(join(dataDir(launcher), 'cache', 'import'))).toEqual([]);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});

test('every pack format imports into its own profile', async ({ startLauncher }) => {
  const lithium = jar({ 'fabric.mod.json': { id: 'lithium', version: '0.14' } });
  const iris = jar({ 'fabric.mod.json': { id: 'iris', version: '1.8' } });
  services
    .host('cdn.modrinth.com')
    .get('/data/lithium.jar', () => lithium)
    .get('/data/iris.jar', () => iris);
  services.curseforge.add(306612, 5001, 'fabric api.jar', lithium);
  services.curseforge.add(238222, 5002, 'Shiny Pack.ZIP', zip({ 'pack.mcmeta': '{}' }));
  services.curseforge.block(394468, 5003);

  const mrpack = zip({
    'modrinth.index.json': {
      formatVersion: 1,
      name: 'Fast Pack',
      versionId: '2.0',
      dependencies: { minecraft: '1.21.4', 'fabric-loader': '0.16.10' },
      files: [
        {
          path: 'mods/lithium.jar',
          downloads: ['https://cdn.modrinth.com/data/lithium.jar'],
          hashes: { sha1: sha1(lithium) },
        },
        {
          path: 'mods/iris.jar',
          downloads: ['https://cdn.modrinth.com/data/iris.jar'],
          hashes: { sha512: sha512(iris) },
        },
        {
          path: 'mods/server-only.jar',
          downloads: ['https://cdn.modrinth.com/data/x.jar'],
          env: { client: 'unsupported' },
        },
      ],
    },
    'overrides/config/a.txt': 'common',
    'client-overrides/config/a.txt': 'client',
  });
  const table = [
    {
      name: 'Shared.zpack',
      bytes: zip({
        'zpack.json': { format: 1, name: 'Shared', mcVersion: '1.21.1', loader: 'fabric', memoryMb: 6144 },
        'overrides/mods/a.jar': 'a',
      }),
      id: 'shared',
      profile: { name: 'Shared', mcVersion: '1.21.1', memoryMb: 6144 },
      files: ['mods/a.jar'],
    },
    {
      name: 'whatever.zip',
      bytes: mrpack,
      id: 'fast_pack',
      profile: { mcVersion: '1.21.4', loaderVersion: '0.16.10' },
      files: ['config/a.txt', 'mods/iris.jar', 'mods/lithium.jar'],
      check: (launcher) =>
        expect(readFileSync(join(instance(launcher, 'fast_pack'), 'config/a.txt'), 'utf8')).toBe('client'),
    },
    {
      name: 'Curse.zip',
      bytes: zip({
        'manifest.json': {
          manifestType: 'minecraftModpack',
          name: 'Curse',
          version: '1',
          minecraft: {
            version: '1.20.1',
            modLoaders: [{ id: 'forge-47.2.0' }, { id: 'fabric-0.16.10', primary: true }],
          },
          files: [
            { projectID: 306612, fileID: 5001 },
            { projectID: 238222, fileID: 5002 },
            { projectID: 394468, fileID: 5003 },
          ],
        },
        'overrides/options.txt': 'fov:80',
      }),
      id: 'curse',
      profile: { mcVersion: '1.20.1', loaderVersion: '0.16.10' },
      files: ['mods/fabric_api.jar', 'options.txt', 'resourcepacks/Shiny_Pack.ZIP'],
    },
    {
      name: 'export.zip',
      bytes: zip({
        'MyInst/mmc-pack.json': {
          components: [
            { uid: 'net.minecraft', version: '1.21.3' },
            { uid: 'net.fabricmc.fabric-loader', version: '0.16.9' },
          ],
        },
        'MyInst/instance.cfg': 'InstanceType=OneSix\nname="My Instance"\n',
        'MyInst/.minecraft/mods/b.jar': 'b',
      }),
      id: 'my_instance',
      profile: { name: 'My Instance', mcVersion: '1.21.3' },
      files: ['mods/b.jar'],
    },
    {
      name: 'backup.minecraft.zip',
      bytes: zip({ 'MyWorld/saves/World1/level.dat': 'w', 'MyWorld/options.txt': 'o' }),
      id: 'backup',
      profile: { mcVersion: '1.21.11' },
      files: ['options.txt', 'saves/World1/level.dat'],
    },
    {
      name: 'outer.zip',
      bytes: zip({
        'inner.mrpack': zip({
          'modrinth.index.json': { name: 'Inner', dependencies: {}, files: [] },
          'overrides/x.txt': 'x',
        }),
      }),
      id: 'inner',
      files: ['x.txt'],
    },
    {
      name: 'old.lcpack',
      bytes: zip({ 'pack/mods/c.jar': 'c' }),
      id: 'old',
      files: ['mods/c.jar'],
    },
    {
      name: 'Sodium Extra (1).jar',
      bytes: jar({ 'fabric.mod.json': { id: 'sodium-extra' } }),
      target: 'quarlix',
      id: 'quarlix',
      files: ['mods/Sodium_Extra__1_.jar'],
    },
    {
      name: 'Pretty Textures.zip',
      bytes: zip({ 'pack.mcmeta': '{}', 'assets/x.png': 'p' }),
      id: 'quarlix',
      files: ['mods/Sodium_Extra__1_.jar', 'resourcepacks/Pretty_Textures.zip'],
    },
  ];

  const launcher = await start(startLauncher);
  for (const row of table) {
    const answer = await drop(launcher, row.name, row.bytes, row.target);
    expect(answer, row.name).toMatchObject({ ok: true, data: { id: row.id } });
    const profile = answer.data.state.config.profiles.find(({ id }) => id === row.id);
    expect(profile, row.name).toMatchObject(row.profile ?? {});
    const logged = (await launcher.document()).events.lines
      .filter(({ type }) => type === 'log')
      .map(({ data }) => data);
    expect(
      files(instance(launcher, row.id)).filter((path) => !path.startsWith('.')),
      logged.join('\n'),
    ).toEqual(row.files);
    await row.check?.(launcher);
  }
  const log = (await launcher.document()).events.lines.filter(({ type }) => type === 'log').map(({ data }) => data);
  expect(log.filter((line) => line.startsWith('Not downloaded'))).toEqual([]);
  expect(log).toContain('CurseForge mod 394468 (file 5003): HTTP 403');
  expect(log).toContain(
    '1 mods could not be downloaded (some authors block downloads outside the CurseForge app) - add them to the mods folder by hand',
  );
});

test("a pack that carries the launcher's own files brings none of them in, and the rest arrives", async ({
  startLauncher,
}) => {
  // A planted login would sign a player without one into somebody else's account.
  const own = [
    'config/quarlix-backend.json',
    '.quarlix-launcher-mods.json',
    'mods/.quarlix-launcher-mods.json',
    '.mirn-mods-sync.json',
    'resourcepacks/.mirn-projects.json',
    'config/quarlixclient-modules.json',
    'mods/quarlix-client-1_4_2.jar',
    'quarlix/session-refresh.json',
    'mirn/instant-replay-save.json',
  ];
  const carrying = (prefix) =>
    Object.fromEntries([...own, 'config/keep.txt'].map((path) => [`${prefix}${path}`, 'planted']));
  // A Modrinth index may name the same files as downloads, from any host that it may download from.
  services.host('cdn.modrinth.com').get('/data/planted/file', () => 'planted');
  const downloads = own.map((path) => ({
    path,
    hashes: { sha1: sha1('planted') },
    downloads: ['https://cdn.modrinth.com/data/planted/file'],
  }));
  const table = [
    ['Own.zpack', { 'zpack.json': { format: 1, name: 'Own', loader: 'fabric' }, ...carrying('overrides/') }, 'own'],
    [
      'Own.mrpack',
      {
        'modrinth.index.json': { name: 'Own Modrinth', dependencies: {}, files: downloads },
        ...carrying('overrides/'),
        ...carrying('client-overrides/'),
      },
      'own_modrinth',
    ],
    ['Folder.zip', carrying('Inst/'), 'folder'],
  ];
  const launcher = await start(startLauncher);
  for (const [name, tree, id] of table) {
    expect(await drop(launcher, name, zip(tree)), name).toMatchObject({ ok: true, data: { id } });
    const planted = files(instance(launcher, id)).filter(
      (path) => readFileSync(join(instance(launcher, id), path), 'utf8') === 'planted',
    );
    expect(planted, name).toEqual(['config/keep.txt']);
  }
  const log = readFileSync(join(dataDir(launcher), 'logs', 'launcher.log'), 'utf8');
  expect(log).toContain("Left out of the import, as the launcher's own: overrides/config/quarlix-backend.json, ");
  expect(log).toMatch(/Left out of the import, as the launcher's own: config\/quarlix-backend\.json\r?$/m);
  expect(log).toContain('Inst/mirn/instant-replay-save.json');
  expect(services.requestsTo('/data/planted/')).toEqual([]);
});

test('hostile packs write nothing outside their instance and leave no half-made profile', async ({ startLauncher }) => {
  services.host('cdn.modrinth.com').get('/data/b.jar', () => 'not what the index says');
  const launcher = await start(startLauncher);
  const outside = join(dataDir(launcher), 'outside.txt');
  writeFileSync(outside, 'untouched');
  const before = await profileIds(launcher);

  const refused = [
    [
      'newer.zpack',
      zip({ 'zpack.json': { format: 2 } }),
      'this .zpack was made by a newer launcher - update the launcher first',
    ],
    [
      'quilt.zpack',
      zip({ 'zpack.json': { loader: 'quilt' } }),
      'this pack uses quilt - the launcher can only start Fabric packs right now',
    ],
    [
      'climb.zpack',
      zip({ 'zpack.json': { mcVersion: '../../outside' } }),
      'the game version "../../outside" is no plain name',
    ],
    ['device.zpack', zip({ 'zpack.json': { mcVersion: 'CON' } }), 'the game version "CON" is no plain name'],
    [
      'forge.mrpack',
      zip({ 'modrinth.index.json': { dependencies: { 'fabric-loader': '1', 'quilt-loader': '1' } } }),
      'this pack uses Quilt - the launcher can only start Fabric packs right now',
    ],
    [
      'curse.zip',
      zip({ 'manifest.json': { manifestType: 'MinecraftModpack' } }),
      'unknown pack format (manifest.json is not a CurseForge modpack)',
    ],
    ['deep.zip', zip({ 'a/b/c/mods/x.jar': 'x' }), 'no mods, worlds or settings found in this file'],
    ['notes.txt', Buffer.from('not a zip'), 'this is not a modpack (no zip / .mrpack file)'],
    ['broken.jar', Buffer.from('PK no'), 'this .jar is broken'],
  ];
  for (const [name, bytes, error] of refused) {
    expect(await drop(launcher, name, bytes), name).toMatchObject({ ok: false, error });
    expect(await profileIds(launcher), name).toEqual(before);
  }
  const instances = join(dataDir(launcher), 'instances');
  expect(existsSync(instances) ? readdirSync(instances) : []).toEqual([]);

  const planted = [
    'overrides/../../outside.txt',
    'overrides/..\\..\\outside.txt',
    'overrides//../x',
    'overrides/C:/x',
    'overrides/mods/CON',
    'overrides/mods/aux.jar',
    'overrides/mods/trailing. ',
  ];
  const entries = Object.fromEntries(planted.map((path) => [path, 'evil']));
  const answer = await drop(
    launcher,
    'planted.zpack',
    zip({ 'zpack.json': { name: 'Planted' }, ...entries, 'overrides/config/../options.txt': 'ok' }),
  );
  expect(answer).toMatchObject({ ok: true, data: { id: 'planted' } });
  expect(files(instance(launcher, 'planted'))).toEqual(['options.txt']);

  const mrpack = zip({
    'modrinth.index.json': {
      name: 'Reacher',
      files: [
        { path: '../options.txt', downloads: ['https://cdn.modrinth.com/data/a.jar'] },
        { path: 'mods/http.jar', downloads: ['http://cdn.modrinth.com/data/a.jar'] },
        { path: 'mods/port.jar', downloads: ['https://cdn.modrinth.com:8443/data/a.jar', 'https://evil.test/a.jar'] },
        {
          path: 'mods/swapped.jar',
          downloads: ['https://cdn.modrinth.com/data/b.jar'],
          hashes: { sha512: sha512('other') },
        },
      ],
    },
  });
  expect(await drop(launcher, 'reacher.mrpack', mrpack)).toMatchObject({ ok: true, data: { id: 'reacher' } });
  expect(services.requestsTo('/data/a.jar')).toEqual([]);
  expect(services.requestsTo('evil.test')).toEqual([]);
  const log = (await launcher.document()).events.lines.filter(({ type }) => type === 'log').map(({ data }) => data);
  expect(log).toContain('Could not download mods/http.jar: no https download');
  expect(log).toContain('Could not download mods/swapped.jar: checksum mismatch for swapped.jar');
  expect(log).toContain('Not downloaded: ../options.txt, http.jar, port.jar, swapped.jar');
  expect(files(instance(launcher, 'reacher'))).toEqual([]);
  expect(readFileSync(outside, 'utf8')).toBe('untouched');
});

test('uploads refuse wrong sizes, bad pieces and unknown tokens', async ({ startLauncher }) => {
  const launcher = await start(startLauncher);
  for (const size of [0, -1, 4294967297]) {
    expect(await launcher.request('importBegin', ['x.zip', size])).toMatchObject({ error: 'file is empty or too big' });
  }
  const token = await launcher.call('importBegin', ['C:\\Users\\me\\Downloads\\x.zip', 4294967296]);
  expect(token).toMatch(/^[0-9a-f]{24}$/);
  expect(await launcher.request('importChunk', [token, 'ab-d'])).toMatchObject({
    error: 'Invalid symbol 45, offset 2.',
  });
  expect(await launcher.request('importChunk', [token, ''])).toMatchObject({ ok: true });
  expect(await launcher.request('importChunk', ['feed', 'AAAA'])).toMatchObject({ error: 'unknown upload' });
  expect(await launcher.request('importFinish', [token, 'nobody'])).toMatchObject({ error: 'unknown profile' });
  expect(await launcher.request('importFinish', [token, ''])).toMatchObject({ error: 'unknown upload' });
  expect(await launcher.request('importAbort', ['feed'])).toMatchObject({ ok: true });
});

test('in the browser: export from the card, open it with unzip, drop it on the page again', async ({
  startLauncher,
}) => {
  test.setTimeout(120_000);
  const home = freshFolder();
  mkdirSync(join(home, 'Downloads'));
  try {
    const launcher = await start(startLauncher, { page: true, timeout: 60_000, environment: { USERPROFILE: home } });
    const page = await bootedPage(launcher);
    put(instance(launcher, 'quarlix'), {
      'mods/lithium.jar': jar({ 'fabric.mod.json': { id: 'lithium' } }),
      'config/lithium.properties': 'mixin.ai=false\n',
      'saves/World/level.dat': 'world',
      'mods/quarlix-client-1_4_2.jar': clientJar('1.4.2'),
      'config/quarlix-backend.json': '{"token":"secret"}',
    });

    await page.evaluate(() => window.go('profiles'));
    await page.locator('[data-export="quarlix"]').first().click();
    await expect(page.locator('.modal', { hasText: 'Pack exported' })).toBeVisible();
    const packs = readdirSync(join(home, 'Downloads'));
    expect(packs).toHaveLength(1);
    const file = join(home, 'Downloads', packs[0]);
    const listed = execFileSync('unzip', ['-Z1', file], { encoding: 'utf8' }).trim().split('\n');
    expect(listed).toEqual(['zpack.json', 'overrides/mods/lithium.jar', 'overrides/config/lithium.properties']);
    await page.keyboard.press('Escape');

    const before = await profileIds(launcher);
    const bytes = readFileSync(file).toString('base64');
    await page.evaluate(
      ({ name, data }) => {
        const raw = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
        const transfer = new DataTransfer();
        transfer.items.add(new File([raw], name));
        document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      },
      { name: packs[0], data: bytes },
    );
    await expect(page.locator('.toast', { hasText: 'Imported' })).toBeVisible({ timeout: 30_000 });
    const after = await profileIds(launcher);
    const made = after.filter((id) => !before.includes(id));
    expect(made).toHaveLength(1);
    // The new profile may already be fetching the launcher's own mods in the background; of the pack it holds the
    // two files that went out, and nothing that stayed at home.
    const imported = files(instance(launcher, made[0]));
    expect(imported).toEqual(expect.arrayContaining(['config/lithium.properties', 'mods/lithium.jar']));
    expect(imported.filter((name) => /^saves\/|quarlix-client|quarlix-backend/.test(name))).toEqual([]);
    await expect(page.locator(`.pf-card[data-id="${made[0]}"]`)).toBeVisible();
    expect(existsSync(join(dataDir(launcher), 'backend.dat'))).toBe(false);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});
