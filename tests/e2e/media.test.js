import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { open } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { expect, test } from './kit/fixtures.js';
import { bootedPage, standIn } from './kit/page.js';

// Screenshots, clips, replays and Frames of every game folder: the lists, the addresses they hand out, and the
// Frames that the real video encoder makes from them.

const PROFILES = [
  { id: 'alpha', name: 'Alpha Pack', mcVersion: '1.21.11', loader: 'vanilla', memoryMb: 0, created: 1 },
];

const ffmpeg = (...args) => execFileSync('ffmpeg', ['-v', 'error', '-y', ...args]);
const probe = (file) =>
  JSON.parse(
    execFileSync('ffprobe', [
      '-v',
      'error',
      '-show_entries',
      'stream=codec_name,width,height:format=duration',
      '-of',
      'json',
      file,
    ]),
  );

function put(file, content) {
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, typeof content === 'string' || Buffer.isBuffer(content) ? content : JSON.stringify(content));
  return file;
}

/** A real video or picture made by the encoder from a test source. */
function media(file, source, ...output) {
  mkdirSync(dirname(file), { recursive: true });
  ffmpeg('-f', 'lavfi', '-i', source, ...output, file);
  return file;
}

function startWithProfile(startLauncher, options = {}) {
  const appData = test.info().outputPath(`App Daten ${Math.random().toString(36).slice(2)} ü`);
  put(join(appData, '.quarlix-launcher', 'config.json'), { profiles: PROFILES, selectedProfile: 'alpha' });
  return startLauncher({ appData, ...options });
}

const folders = (launcher) => {
  const instances = join(launcher.appData, '.quarlix-launcher', 'instances');
  return {
    alpha: join(instances, 'alpha'),
    stray: join(instances, 'stray'),
    minecraft: join(launcher.appData, '.minecraft'),
  };
};

async function fetchFrom(launcher, address, range) {
  const opened = await launcher.waitForWindow('main', 'open');
  const answer = await fetch(new URL(address, opened.open), { headers: range ? { Range: range } : {} });
  return { status: answer.status, headers: answer.headers, body: Buffer.from(await answer.arrayBuffer()) };
}

test('every list reads mixed folders, and every address it gives serves its bytes with ranges', async ({
  startLauncher,
}) => {
  const launcher = await startWithProfile(startLauncher);
  const { alpha, stray, minecraft } = folders(launcher);
  const replays = join(alpha, 'mirn', 'replays');
  const clips = join(alpha, 'quarlix', 'clips');
  const frames = join(stray, 'mirn', 'frames');
  const shots = join(minecraft, 'screenshots');

  put(join(replays, 'r1.zclip'), 'recording one');
  put(join(replays, 'r1.json'), {
    title: 'Best fight',
    created: 3000,
    players: ['§aabc123'],
    highlight: 'kill',
    mod: 1,
  });
  const replayThumb = media(join(replays, 'r1.png'), 'color=c=blue:s=64x36', '-frames:v', '1');
  put(join(replays, 'r1.avi'), 'avi');
  put(join(replays, 'bad name.zclip'), 'x');
  put(join(replays, 'x.ZCLIP'), 'x');
  put(join(replays, '.zclip'), 'x');
  put(join(clips, 'c1.zclip'), 'clip recording');
  put(join(clips, 'c1.json'), { created: 2000, keys: [1, 2, 3], title: '' });
  const clipThumb = media(join(clips, 'c1.png'), 'color=c=green:s=64x36', '-frames:v', '1');
  put(join(clips, 'orphan.json'), {});
  const video = media(join(frames, 'f1.mp4'), 'testsrc=size=160x120:rate=10:duration=1', '-pix_fmt', 'yuv420p');
  put(join(frames, 'f1.json'), { source: 'alpha/c/c1', created: 5000, title: 'Frame one', seconds: 1 });
  const cover = media(join(frames, 'f1.jpg'), 'color=c=red:s=64x36', '-frames:v', '1');
  put(join(frames, 'b.MP4'), 'x');
  // A replay's Frame is looked for in its own game folder, in every side file there.
  put(join(alpha, 'mirn', 'frames', 'made.json'), { source: 'alpha/r/r1' });
  const shot = media(join(shots, '2025-03-14_18.22.05.png'), 'color=c=white:s=6x4', '-frames:v', '1');
  const oddShot = media(join(shots, 'my shot #1 ü.jpg'), 'color=c=black:s=8x8', '-frames:v', '1');
  put(join(shots, 'c.gif'), 'x');

  const replayList = await launcher.call('replaysList');
  expect(replayList.map((entry) => entry.id)).toEqual(['alpha/r/r1', 'alpha/c/c1']);
  expect(replayList[0]).toMatchObject({
    pack: 'Alpha Pack',
    packFolder: 'alpha',
    title: 'Best fight',
    created: 3000,
    players: ['§aabc123'],
    highlight: 'kill',
    bytes: 13,
    video: 'avi',
    hasFrame: true,
    thumb: '/replay/alpha/r/r1.png',
  });
  expect(replayList[1]).toMatchObject({ title: 'c1', hasFrame: false, video: '', thumb: '/replay/alpha/c/c1.png' });

  const clipList = await launcher.call('clipsList');
  expect(clipList).toEqual([
    expect.objectContaining({
      id: 'alpha/c1',
      pack: 'Alpha Pack',
      title: '',
      keys: 3,
      bytes: 14,
      thumb: '/clip/alpha/c1.png',
    }),
  ]);
  const frameList = await launcher.call('framesList');
  expect(frameList).toEqual([
    expect.objectContaining({ id: 'stray/f1', pack: 'stray', title: 'Frame one', video: '/frame/stray/f1.mp4' }),
  ]);
  expect(frameList[0].cover).toMatch(/^\/frame\/stray\/f1\.jpg\?\d+$/);
  const shotList = await launcher.call('shotsList');
  expect(shotList.map((entry) => [entry.file, entry.taken, entry.width, entry.height])).toEqual(
    expect.arrayContaining([
      ['2025-03-14_18.22.05.png', '2025-03-14 18:22:05', 6, 4],
      ['my shot #1 ü.jpg', '', 0, 0],
    ]),
  );
  expect(shotList).toHaveLength(2);
  expect(shotList.find((entry) => entry.width === 0).url).toBe('/shot/_minecraft/my%20shot%20%231%20%C3%BC.jpg');

  const served = [
    [replayList[0].thumb, replayThumb, 'image/png'],
    [replayList[1].thumb, clipThumb, 'image/png'],
    [clipList[0].thumb, clipThumb, 'image/png'],
    [frameList[0].video, video, 'video/mp4'],
    [frameList[0].cover, cover, 'image/jpeg'],
    ...shotList.map((entry) => [entry.url, entry.width ? shot : oddShot, entry.width ? 'image/png' : 'image/jpeg']),
  ];
  for (const [address, file, type] of served) {
    const bytes = readFileSync(file);
    const whole = await fetchFrom(launcher, address);
    expect(whole.status, address).toBe(200);
    expect(whole.headers.get('content-type'), address).toBe(type);
    expect(whole.body.equals(bytes), address).toBe(true);
    for (const [range, first, last] of [
      ['bytes=-50', bytes.length - 50, bytes.length - 1],
      ['bytes=10-19', 10, 19],
      ['bytes=5-', 5, bytes.length - 1],
      [`bytes=0-${bytes.length + 100}`, 0, bytes.length - 1],
    ]) {
      const part = await fetchFrom(launcher, address, range);
      expect(part.status, `${address} ${range}`).toBe(206);
      expect(part.headers.get('content-range')).toBe(`bytes ${first}-${last}/${bytes.length}`);
      expect(part.body.equals(bytes.subarray(first, last + 1)), `${address} ${range}`).toBe(true);
    }
    const past = await fetchFrom(launcher, address, `bytes=${bytes.length}-`);
    expect(past.status).toBe(416);
    expect(past.headers.get('content-range')).toBe(`bytes */${bytes.length}`);
  }

  for (const address of [
    '/frame/stray/%2E%2E.mp4',
    '/frame/%2E%2E/f1.mp4',
    '/frame/stray/f1.json',
    '/replay/alpha/r/%2E%2E%2Fr1.png',
    '/replay/alpha/r/r1',
    '/clip/alpha/..c1.png',
    '/clip/alpha/nothing.png',
    '/shot/_minecraft/..%2F..%2F.quarlix-launcher%2Fconfig.json',
    '/shot/_minecraft/c.gif',
  ]) {
    expect((await fetchFrom(launcher, address)).status, address).toBe(404);
  }
  for (const [method, args, error] of [
    ['replaysRename', ['alpha/r/..', 'x'], 'bad replay id'],
    ['replaysDelete', ['../r/r1'], 'bad replay id'],
    ['replaysToFrame', ['alpha/r/../r1'], 'bad replay id'],
    ['framesRename', ['stray/..', 'x'], 'bad frame id'],
    ['framesDelete', ['../f1'], 'bad frame id'],
    ['framesCut', ['stray/f1/..', 0, 1, '', -1], 'bad frame id'],
    ['clipsDelete', ['alpha/..'], 'bad clip id'],
    ['clipsRename', ['nowhere/c1', 'x'], 'clip folder not found'],
    ['shotsDelete', ['_minecraft/../x.png'], 'bad screenshot id'],
    ['shotsOpen', ['_minecraft'], 'bad screenshot id'],
    ['shotsCopy', ['nosuch/a.png'], 'screenshot folder not found'],
  ]) {
    expect(await launcher.request(method, args), method).toMatchObject({ ok: false, error });
  }
  expect(existsSync(join(replays, 'r1.zclip'))).toBe(true);
});

test('an odd-sized AVI becomes a playable Frame with a cover, and a cut has the asked length', async ({
  startLauncher,
}) => {
  const launcher = await startWithProfile(startLauncher);
  const { alpha } = folders(launcher);
  const replays = join(alpha, 'mirn', 'replays');
  const frames = join(alpha, 'mirn', 'frames');
  put(join(replays, 'odd.zclip'), 'x');
  put(join(replays, 'odd.json'), { title: 'Odd one', players: ['Steve'], server: 'play.example', seconds: 9 });
  media(join(replays, 'odd.avi'), 'testsrc=size=321x241:rate=10:duration=3', '-c:v', 'mjpeg');

  expect(await launcher.call('replaysToFrame', ['alpha/r/odd'])).toEqual({ id: 'alpha/odd' });
  const made = probe(join(frames, 'odd.mp4'));
  expect(made.streams[0]).toMatchObject({ codec_name: 'h264', width: 320, height: 240 });
  expect(Number(made.format.duration)).toBeCloseTo(3, 0);
  expect(probe(join(frames, 'odd.jpg')).streams[0]).toMatchObject({ width: 640, height: 480 });
  const side = JSON.parse(readFileSync(join(frames, 'odd.json'), 'utf8'));
  expect(Object.keys(side)).toEqual(['title', 'created', 'seconds', 'source', 'highlight', 'players', 'server']);
  expect(side).toMatchObject({ title: 'Odd one', source: 'alpha/r/odd', players: ['Steve'], server: 'play.example' });
  expect(side.seconds).toBeCloseTo(3, 1);
  expect((await launcher.call('replaysList'))[0].hasFrame).toBe(true);
  expect(await launcher.call('replaysToFrame', ['alpha/r/odd'])).toEqual({ id: 'alpha/odd-2' });

  const cut = await launcher.call('framesCut', ['alpha/odd', 0.5, 2.0, '', 1.0]);
  expect(cut.id).toBe('alpha/odd-cut');
  expect(cut.frames.map((frame) => frame.id)).toContain('alpha/odd-cut');
  expect(Number(probe(join(frames, 'odd-cut.mp4')).format.duration)).toBeCloseTo(1.5, 1);
  const cutSide = JSON.parse(readFileSync(join(frames, 'odd-cut.json'), 'utf8'));
  expect(cutSide).toMatchObject({ title: 'odd', cutFrom: 'alpha/odd', source: 'alpha/r/odd', players: ['Steve'] });
  expect(existsSync(join(frames, 'odd-cut.jpg'))).toBe(true);
  for (const [start, end] of [
    [0, 0.2],
    [-0.5, 1],
    [0, 0],
  ]) {
    expect(await launcher.request('framesCut', ['alpha/odd', start, end, '', -1])).toMatchObject({
      ok: false,
      error: 'Pick a part that is at least 0.2 seconds long',
    });
  }

  // Past the end the encoder writes no picture and still ends with 0: the old cover stays.
  const coverBefore = readFileSync(join(frames, 'odd.jpg'));
  const late = await launcher.request('framesCover', ['alpha/odd', 100]);
  expect(late).toMatchObject({ ok: false, error: 'the video has no picture at 100.000 s' });
  expect(readFileSync(join(frames, 'odd.jpg')).equals(coverBefore)).toBe(true);
  const covered = await launcher.call('framesCover', ['alpha/odd', 2.5]);
  expect(readFileSync(join(frames, 'odd.jpg')).equals(coverBefore)).toBe(false);
  expect(covered.find((frame) => frame.id === 'alpha/odd').cover).toMatch(/^\/frame\/alpha\/odd\.jpg\?\d+$/);
});

test('a corrupt video leaves nothing behind, and a file that stays keeps its clip or Frame whole', async ({
  startLauncher,
}) => {
  const launcher = await startWithProfile(startLauncher);
  const { alpha } = folders(launcher);
  const replays = join(alpha, 'mirn', 'replays');
  const clips = join(alpha, 'quarlix', 'clips');
  const frames = join(alpha, 'mirn', 'frames');
  const noise = Buffer.from(Array.from({ length: 4096 }, (_, i) => (i * 7919) % 251));
  put(join(replays, 'broken.zclip'), 'x');
  put(join(replays, 'broken.avi'), noise);
  put(join(clips, 'junk.zclip'), 'x');
  put(join(clips, 'junk.json'), { title: 'Junk' });
  put(join(clips, 'junk.avi'), noise);

  const toFrame = await launcher.request('replaysToFrame', ['alpha/r/broken']);
  expect(toFrame).toMatchObject({ ok: false });
  expect(toFrame.error).toMatch(/^ffmpeg failed: /);
  expect(readdirSync(frames)).toEqual([]);
  const mp4 = await launcher.request('clipsMp4', ['alpha/junk']);
  expect(mp4.error).toMatch(/^ffmpeg failed: /);
  expect(readdirSync(clips).sort()).toEqual(['junk.avi', 'junk.json', 'junk.zclip']);
  expect((await launcher.call('clipsList'))[0].video).toBe('avi');

  // A side file that cannot be read is not replaced; a video that cannot be deleted keeps the rest.
  mkdirSync(join(replays, 'broken.json', 'inside'), { recursive: true });
  const renamed = await launcher.request('replaysRename', ['alpha/r/broken', 'New']);
  expect(renamed.error).toMatch(/^could not read broken\.json: /);
  put(join(frames, 'held.mp4', 'inside'), 'x');
  put(join(frames, 'held.json'), { title: 'Held' });
  put(join(frames, 'held.jpg'), 'x');
  const deleted = await launcher.request('framesDelete', ['alpha/held']);
  expect(deleted.error).toMatch(/^could not delete held\.mp4: /);
  expect(readdirSync(frames).sort()).toEqual(['held.jpg', 'held.json', 'held.mp4']);
  put(join(clips, 'junk.mp4', 'inside'), 'x');
  expect((await launcher.request('clipsDelete', ['alpha/junk'])).error).toMatch(/^could not delete junk\.mp4: /);
  expect(readdirSync(clips).sort()).toEqual(['junk.avi', 'junk.json', 'junk.mp4', 'junk.zclip']);

  put(join(clips, 'fine.zclip'), 'x');
  put(join(clips, 'fine.json'), '{"title": "Old", "created": 5, "mod": {"a": 1}}');
  const clipsAfter = await launcher.call('clipsRename', ['alpha/fine', '  Neu ü  ']);
  expect(clipsAfter.find((clip) => clip.id === 'alpha/fine').title).toBe('Neu ü');
  expect(readFileSync(join(clips, 'fine.json'), 'utf8')).toBe(
    '{\n  "title": "Neu ü",\n  "created": 5,\n  "mod": {\n    "a": 1\n  }\n}',
  );
  expect(readdirSync(clips)).not.toContain('fine.json.tmp');
  expect((await launcher.request('clipsRename', ['alpha/fine', 'x'.repeat(49)])).error).toBe(
    'title must be 1 - 48 characters',
  );
});

test('new recordings and videos are reported once, after the next look', async ({ startLauncher }) => {
  const launcher = await startWithProfile(startLauncher);
  const { alpha, minecraft } = folders(launcher);
  const main = await launcher.document('main');
  const from = main.events.lines.length;
  put(join(alpha, 'mirn', 'replays', 'new.zclip'), 'x');
  put(join(alpha, 'mirn', 'replays', 'new.mp4'), 'x');
  put(join(minecraft, 'mirn', 'frames', 'f.mp4'), 'x');
  put(join(minecraft, 'mirn', 'frames', 'f.json'), '{}');
  await launcher.advanceClock(4000);
  const event = await main.events.waitFor((line) => line.type === 'replays', { from });
  expect(event.data).toEqual({ replays: 1, frames: 2 });
  put(join(alpha, 'quarlix', 'clips', 'c.json'), '{}');
  await launcher.advanceClock(4000);
  await launcher.advanceClock(4000);
  await launcher.call('replaysList');
  expect(main.events.lines.slice(from).filter((line) => line.type === 'replays')).toHaveLength(1);
});

/** A data folder whose profile alpha holds one real four-second Frame, clip.mp4, with these extra side-file keys. */
function withClip(extra = {}) {
  const appData = test.info().outputPath(`App Daten ${Math.random().toString(36).slice(2)} ü`);
  put(join(appData, '.quarlix-launcher', 'config.json'), { profiles: PROFILES, selectedProfile: 'alpha' });
  const frames = join(appData, '.quarlix-launcher', 'instances', 'alpha', 'mirn', 'frames');
  media(join(frames, 'clip.mp4'), 'testsrc=size=320x240:rate=25:duration=4', '-pix_fmt', 'yuv420p', '-c:v', 'libx264');
  put(join(frames, 'clip.json'), { title: 'Clutch', created: 1_700_000_000_000, seconds: 4, ...extra });
  return { appData, frames };
}

test('in the page the Frame editor plays a real Frame, and its handles send the cut they show', async ({
  startLauncher,
}) => {
  const { appData, frames } = withClip({ highlight: 'clutch' });
  put(join(frames, 'older.mp4'), 'x');
  put(join(frames, 'older.json'), { title: 'Older', created: 1_600_000_000_000, seconds: 2 });
  const launcher = await startLauncher({ appData, page: true });
  const page = await bootedPage(launcher);
  await page.evaluate(() => window.go('replays'));
  // The cards of one row stand level.
  const cards = page.locator('.rp-grid > .rp-card');
  await expect(cards).toHaveCount(2);
  const tops = await cards.evaluateAll((all) => all.map((card) => card.getBoundingClientRect().top));
  expect(tops[1]).toBe(tops[0]);
  await page.locator('[data-open-frame="alpha/clip"]').click();
  // On the smallest window the editor scrolls, and its actions stay in sight.
  await page.setViewportSize({ width: 1100, height: 680 });
  await expect(page.locator('.rp-main')).toBeInViewport({ ratio: 1 });
  const video = page.locator('.rp-video');
  await expect.poll(() => video.evaluate((v) => v.duration)).toBeCloseTo(4, 0);
  await page.locator('.rp-big-play').click();
  await expect.poll(() => video.evaluate((v) => v.currentTime)).toBeGreaterThan(0.3);
  await page.locator('[data-ed="toggle"]').first().click();

  const bar = await page.locator('.rp-timeline').boundingBox();
  const drag = async (handle, share) => {
    const box = await page.locator(`[data-handle="${handle}"]`).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(bar.x + bar.width * share, bar.y + bar.height / 2, { steps: 5 });
    await page.mouse.up();
  };
  await drag('start', 1);
  const duration = await video.evaluate((v) => v.duration);
  await expect(page.locator('.rp-a')).toHaveText(
    `0:0${Math.floor(duration - 0.2)}.${Math.floor(((duration - 0.2) % 1) * 10)}`,
  );
  await drag('start', 0.25);
  await drag('end', 0.75);
  await expect(page.locator('.rp-new-length')).toHaveText('0:02.0');
  await expect(page.locator('.rp-main')).toHaveText('Save cut as new Frame');
  await page.locator('.rp-main').click();
  await expect(page.locator('.toast')).toContainText('New Frame saved');
  await expect(page.locator('.rp-video')).toHaveAttribute('src', '/frame/alpha/clip-cut.mp4');

  const side = JSON.parse(readFileSync(join(frames, 'clip-cut.json'), 'utf8'));
  expect(side).toMatchObject({ cutFrom: 'alpha/clip', title: 'Clutch', highlight: 'clutch' });
  expect(side.seconds).toBeCloseTo(2, 0);
  expect(Number(probe(join(frames, 'clip-cut.mp4')).format.duration)).toBeCloseTo(2, 0);
});

// A player's press lasts several frames, and the editor paints every frame while it is open.
test('in the page the Frame editor takes a press held across its frames on each of its buttons', async ({
  startLauncher,
}) => {
  const { appData } = withClip();
  const launcher = await startLauncher({ appData, page: true });
  const page = await bootedPage(launcher);
  const rpc = await standIn(page, { replies: { framesCut: 'hold' } });
  await page.evaluate(() => window.go('replays'));
  await page.locator('[data-open-frame="alpha/clip"]').click();
  const video = page.locator('.rp-video');
  await expect.poll(() => video.evaluate((v) => v.duration)).toBeCloseTo(4, 0);
  const press = async (selector) => {
    const box = await page.locator(selector).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    await page.mouse.up();
  };

  const toggle = '.rp-controls [data-ed="toggle"]';
  for (const [selector, paused] of [
    [toggle, false],
    [toggle, true],
  ]) {
    await press(selector);
    await expect.poll(() => video.evaluate((v) => v.paused)).toBe(paused);
  }
  await video.evaluate((v) => {
    v.currentTime = 2;
  });
  await page.locator('[data-ed="end"]').click();
  await expect(page.locator('.rp-main')).toHaveText('Save cut as new Frame');
  await press('.rp-main');
  await expect.poll(() => rpc.calls('framesCut')).toHaveLength(1);
});

test('in the page a failed Frame or MP4 gives its button back with its own label', async ({ startLauncher }) => {
  const appData = test.info().outputPath(`App Daten ${Math.random().toString(36).slice(2)} ü`);
  put(join(appData, '.quarlix-launcher', 'config.json'), { profiles: PROFILES, selectedProfile: 'alpha' });
  const alpha = join(appData, '.quarlix-launcher', 'instances', 'alpha');
  const noise = Buffer.from(Array.from({ length: 4096 }, (_, i) => (i * 7919) % 251));
  put(join(alpha, 'mirn', 'replays', 'broken.zclip'), 'x');
  put(join(alpha, 'mirn', 'replays', 'broken.avi'), noise);
  put(join(alpha, 'quarlix', 'clips', 'junk.zclip'), 'x');
  put(join(alpha, 'quarlix', 'clips', 'junk.json'), { title: 'Junk' });
  put(join(alpha, 'quarlix', 'clips', 'junk.avi'), noise);
  const launcher = await startLauncher({ appData, page: true });
  const page = await bootedPage(launcher);

  for (const { goTo, card, button, label } of [
    { goTo: 'replays', card: '[data-open-replay="alpha/r/broken"]', button: '[data-act="make"]', label: 'Make Frame' },
    { goTo: 'clips', card: '[data-clip="alpha/junk"]', button: '[data-clip-act="mp4"]', label: 'Make MP4' },
  ]) {
    await page.evaluate((name) => (name === 'replays' ? window.Replays.open('replays') : window.go(name)), goTo);
    await page.locator(card).click();
    await page.locator(button).click();
    await expect(page.locator('.toast')).toContainText('ffmpeg failed: ');
    await expect(page.locator(button)).toBeEnabled();
    await expect(page.locator(button)).toHaveText(label);
    await page.keyboard.press('Escape');
  }
});

// Each kind's rename holds its side file open, through a Linux named pipe, while the page deletes the same recording
// and renames a recording of a kind whose list does not read that pipe.
const clips = { kind: 'clip', at: ['quarlix', 'clips'], id: 'alpha/', files: ['zclip', 'png'] };
const replays = { kind: 'replay', at: ['mirn', 'replays'], id: 'alpha/r/', files: ['zclip', 'png'] };
const frames = { kind: 'frame', at: ['mirn', 'frames'], id: 'alpha/', files: ['mp4', 'jpg'] };
const heldRenames = [
  { held: clips, other: frames, gone: 'clip info missing' },
  { held: replays, other: frames, gone: 'held.zclip is gone' },
  { held: frames, other: clips, gone: 'held.mp4 is gone' },
];
for (const { held, other, gone } of heldRenames) {
  test(`a ${held.kind}'s rename and delete take turns and leave nothing; a ${other.kind}'s rename goes on`, async ({
    startLauncher,
    project,
  }) => {
    test.skip(project.platform !== 'linux', 'the side file is held open through a Linux named pipe');
    const launcher = await startWithProfile(startLauncher);
    const folder = join(folders(launcher).alpha, ...held.at);
    const otherFolder = join(folders(launcher).alpha, ...other.at);
    for (const extension of held.files) put(join(folder, `held.${extension}`), 'x');
    for (const name of [`other.${other.files[0]}`, 'other.json']) put(join(otherFolder, name), '{}');
    const sideFile = join(folder, 'held.json');
    expect(spawnSync('mkfifo', [sideFile]).status).toBe(0);
    const method = `${held.kind}s`;
    const listed = () => readdirSync(folder).sort();

    const renamed = launcher.request(`${method}Rename`, [`${held.id}held`, 'New']);
    // Opening the pipe waits for the rename to read it; the rename then waits for what the test writes.
    const writer = await open(sideFile, 'w');
    const before = listed();
    const deleted = launcher.request(`${method}Delete`, [`${held.id}held`]);
    // Another recording has a turn of its own; the delete waits for the rename of its recording.
    expect((await launcher.request(`${other.kind}sRename`, [`${other.id}other`, 'Other'])).ok).toBe(true);
    expect(JSON.parse(readFileSync(join(otherFolder, 'other.json'), 'utf8')).title).toBe('Other');
    expect(listed()).toEqual(before);
    await writer.writeFile('{"title": "Old"}');
    await writer.close();
    const replies = [await renamed, await deleted];
    expect(replies.map((reply) => reply.ok)).toEqual([true, true]);
    const ids = replies.map((reply) => reply.id);
    const document = await launcher.document('main');
    const arrived = document.answersTo(ids);
    expect(arrived.map((event) => event.data.id)).toEqual(ids);
    expect(listed()).toEqual([]);

    // Once deleted, a rename has nothing to name.
    expect((await launcher.request(`${method}Rename`, [`${held.id}held`, 'Later'])).error).toBe(gone);
    expect(listed()).toEqual([]);
  });
}

// A Frame made from a replay, or cut in the editor, whose reply comes after the player went on: the Frame is made,
// and a toast offers to open it, over nothing the player opened meanwhile.
test('in the page a Frame answered after the player went on opens only from its toast', async ({ startLauncher }) => {
  const { appData } = withClip();
  const replays = join(appData, '.quarlix-launcher', 'instances', 'alpha', 'mirn', 'replays');
  for (const name of ['rec', 'other']) {
    put(join(replays, `${name}.zclip`), 'x');
    put(join(replays, `${name}.avi`), 'x');
  }
  const launcher = await startLauncher({ appData, page: true });
  const page = await bootedPage(launcher);
  const rpc = await standIn(page, { replies: { replaysToFrame: 'hold', framesCut: 'hold' } });
  const tab = (name) => page.locator(`.rp-tabs [data-tab="${name}"]`);
  // The toast comes once the reply has been dealt with, so what must not have happened is looked at after it.
  const toasted = () => expect(page.locator('.toast')).toContainText(/Frame (made|saved)/);
  const openFromToast = async () => {
    await page.locator('.toast-action').click();
    await expect(page.locator('.rp-editor .rp-video')).toHaveAttribute('src', '/frame/alpha/clip.mp4');
    await expect(tab('frames')).toHaveAttribute('aria-selected', 'true');
    await page.keyboard.press('Escape');
  };
  const moves = [
    {
      move: 'stays in the window',
      after: async () => {
        await expect(page.locator('.rp-editor .rp-video')).toHaveAttribute('src', '/frame/alpha/clip.mp4');
        await expect(tab('frames')).toHaveAttribute('aria-selected', 'true');
        await page.keyboard.press('Escape');
      },
    },
    {
      move: "opens another replay's window",
      act: () => page.keyboard.press('Escape').then(() => page.locator('[data-open-replay="alpha/r/other"]').click()),
      after: async () => {
        await toasted();
        await expect(page.locator('.rp-replay .rp-title-field')).toHaveValue('other');
        await expect(page.locator('.rp-editor')).toHaveCount(0);
        await expect(tab('replays')).toHaveAttribute('aria-selected', 'true');
        await openFromToast();
      },
    },
    {
      move: 'goes to the Screenshots',
      act: () => page.keyboard.press('Escape').then(() => tab('shots').click()),
      after: async () => {
        await toasted();
        await expect(page.locator('#modalRoot .modal')).toHaveCount(0);
        await expect(tab('shots')).toHaveAttribute('aria-selected', 'true');
        await openFromToast();
      },
    },
  ];
  for (const [i, { move, act, after }] of moves.entries()) {
    await test.step(`the player ${move}`, async () => {
      await page.evaluate(() => window.Replays.open('replays'));
      await page.locator('[data-open-replay="alpha/r/rec"]').click();
      const make = page.locator('[data-act="make"]');
      await make.click();
      await expect(make).toHaveAttribute('aria-busy', 'true');
      await make.click({ force: true });
      await expect.poll(() => rpc.calls('replaysToFrame')).toHaveLength(i + 1);
      await act?.();
      expect(await rpc.release('replaysToFrame', { id: 'alpha/clip' })).toBe(true);
      await after();
    });
  }

  // A cut of the editor, left for another replay's window while the cut is made.
  await page.evaluate(() => window.Replays.open('frames'));
  await page.locator('[data-open-frame="alpha/clip"]').click();
  await expect.poll(() => page.locator('.rp-video').evaluate((v) => v.duration)).toBeCloseTo(4, 0);
  await page.locator('.rp-video').evaluate((v) => {
    v.currentTime = 2;
  });
  await page.locator('[data-ed="end"]').click();
  await page.locator('.rp-main').click();
  await page.keyboard.press('Escape');
  await tab('replays').click();
  await page.locator('[data-open-replay="alpha/r/other"]').click();
  const frames = await launcher.call('framesList');
  expect(await rpc.release('framesCut', { id: 'alpha/clip', frames })).toBe(true);
  await toasted();
  await expect(page.locator('.rp-replay .rp-title-field')).toHaveValue('other');
  await expect(page.locator('.rp-editor')).toHaveCount(0);
  await openFromToast();

  // A refusal says so and claims nothing.
  await page.evaluate(() => window.Replays.open('replays'));
  await page.locator('[data-open-replay="alpha/r/rec"]').click();
  await page.locator('[data-act="make"]').click();
  await expect.poll(() => rpc.calls('replaysToFrame')).toHaveLength(moves.length + 1);
  expect(await rpc.release('replaysToFrame', null, { error: 'ffmpeg failed: no stream' })).toBe(true);
  await expect(page.locator('.toast.error')).toContainText('ffmpeg failed: no stream');
  await expect(page.locator('[data-act="make"]')).toHaveText('Make Frame');
  await expect(page.locator('.rp-editor')).toHaveCount(0);
});

// Every button of the replay window, the Frame editor, the clip window and the screenshot viewer that asks the core.
test('in the page each window of the media pages sends a press once while its request is held, and tells a refusal', async ({
  startLauncher,
}) => {
  const { appData } = withClip();
  const alpha = join(appData, '.quarlix-launcher', 'instances', 'alpha');
  put(join(alpha, 'mirn', 'replays', 'rec.zclip'), 'x');
  put(join(alpha, 'quarlix', 'clips', 'moment.zclip'), 'x');
  put(join(alpha, 'quarlix', 'clips', 'moment.json'), { title: 'Moment' });
  put(join(alpha, 'quarlix', 'clips', 'moment.avi'), 'x');
  for (const name of ['2025-03-14_18.22.05', '2025-03-14_18.22.06'])
    media(join(appData, '.minecraft', 'screenshots', `${name}.png`), 'color=c=white:s=6x4', '-frames:v', '1');
  const launcher = await startLauncher({ appData, page: true });
  const page = await bootedPage(launcher);
  const windows = {
    replay: () => page.evaluate(() => window.Replays.open('replays')).then(() => '[data-open-replay="alpha/r/rec"]'),
    frame: () => page.evaluate(() => window.Replays.open('frames')).then(() => '[data-open-frame="alpha/clip"]'),
    clip: () => page.evaluate(() => window.go('clips')).then(() => '[data-clip="alpha/moment"]'),
    shot: () => page.evaluate(() => window.Replays.open('shots')).then(() => '[data-open-shot="0"]'),
  };
  const presses = [
    ['replay', '[data-act="title"]', 'replaysRename'],
    ['replay', '[data-act="reveal"]', 'replaysReveal'],
    ['replay', '[data-act="delete"]', 'replaysDelete', true],
    ['frame', '[data-ed="title"]', 'framesRename'],
    ['frame', '[data-ed="reveal"]', 'framesReveal'],
    ['frame', '[data-ed="delete"]', 'framesDelete', true],
    ['clip', '[data-clip-act="title"]', 'clipsRename'],
    ['clip', '[data-clip-act="play"]', 'clipsPlayVideo'],
    ['clip', '[data-clip-act="copy"]', 'clipsCopy'],
    ['clip', '[data-clip-act="folder"]', 'clipsFolder'],
    ['clip', '[data-clip-act="mp4"]', 'clipsMp4'],
    ['clip', '[data-clip-act="delete"]', 'clipsDelete', true],
    ['shot', '[data-shot="copy"]', 'shotsCopy'],
    ['shot', '[data-shot="open"]', 'shotsOpen'],
    ['shot', '[data-shot="reveal"]', 'shotsReveal'],
    ['shot', '[data-shot="delete"]', 'shotsDelete', true],
  ];
  const rpc = await standIn(page, { replies: Object.fromEntries(presses.map(([, , method]) => [method, 'hold'])) });
  for (const [kind, selector, method, armed] of presses) {
    await test.step(`${kind}: ${method}`, async () => {
      await page.locator(await windows[kind]()).click();
      const button = page.locator(selector);
      if (armed) await button.click();
      await button.click();
      await button.click();
      await button.press('Enter');
      expect(await rpc.calls(method)).toHaveLength(1);
      await expect(button).toHaveAttribute('aria-busy', 'true');
      expect(await rpc.release(method, null, { error: `refused: ${method}` })).toBe(true);
      await expect(page.locator('.toast.error')).toContainText(`refused: ${method}`);
      await expect(button).not.toHaveAttribute('aria-busy');
      await page.keyboard.press('Escape');
    });
  }

  // A screenshot deleted after its viewer was closed opens no viewer again.
  await page.locator(await windows.shot()).click();
  await page.locator('[data-shot="delete"]').click();
  await page.locator('[data-shot="delete"]').click();
  await page.keyboard.press('Escape');
  await expect(page.locator('#modalRoot .modal')).toHaveCount(0);
  expect(await rpc.release('shotsDelete', null)).toBe(true);
  await expect(page.locator('.toast')).toContainText('Moved to the Recycle Bin');
  await expect(page.locator('.rp-shot')).toHaveCount(1);
  await expect(page.locator('#modalRoot .modal')).toHaveCount(0);
});

test('in the page a list asked for again shows the newest answer, not an older one that comes late', async ({
  startLauncher,
}) => {
  const { appData } = withClip();
  const clips = join(appData, '.quarlix-launcher', 'instances', 'alpha', 'quarlix', 'clips');
  put(join(clips, 'moment.zclip'), 'x');
  put(join(clips, 'moment.json'), { title: 'Moment' });
  const launcher = await startLauncher({ appData, page: true });
  const page = await bootedPage(launcher);
  const rpc = await standIn(page);
  // The answer to the first Refresh changes nothing: a newer one is on its way.
  for (const { open, refresh, method, cards } of [
    {
      open: () => window.Replays.open('frames'),
      refresh: '#rpRefresh',
      method: 'framesList',
      cards: '[data-open-frame]',
    },
    { open: () => window.go('clips'), refresh: '#clipsRefresh', method: 'clipsList', cards: '[data-clip]' },
  ]) {
    await test.step(method, async () => {
      await page.evaluate(open);
      await expect(page.locator(cards)).toHaveCount(1);
      const [entry] = await launcher.call(method);
      await rpc.answer({ [method]: ['hold', 'hold'] });
      await page.locator(refresh).click();
      await page.locator(refresh).click();
      await expect.poll(() => rpc.release(method, [entry, { ...entry, id: 'alpha/newer', title: 'Newer' }])).toBe(true);
      await expect(page.locator(cards)).toHaveCount(1);
      await expect.poll(() => rpc.release(method, [])).toBe(true);
      await expect(page.locator(cards)).toHaveCount(0);
      await rpc.answer({ [method]: undefined });
    });
  }
});
