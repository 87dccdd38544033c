import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, readdirSync, symlinkSync, writeFileSync } from 'node:fs';
import { open } from 'node:fs/promises';
import { join } from 'node:path';
import { expect, test } from './kit/fixtures.js';

// A Frame's new cover and its deletion, reached through two game folders that are one folder (the default folder
// links to an instance), so that neither waits for the other: the cover must not put a picture back once the Frame
// is gone.

test('a cover made while its Frame is deleted leaves no picture behind', async ({ startLauncher, project }) => {
  test.skip(project.platform !== 'linux', 'the video is held open through a Linux named pipe');
  const appData = test.info().outputPath(`App Daten ${Math.random().toString(36).slice(2)}`);
  const data = join(appData, '.quarlix-launcher');
  mkdirSync(data, { recursive: true });
  writeFileSync(
    join(data, 'config.json'),
    JSON.stringify({ profiles: [{ id: 'alpha', name: 'Alpha', mcVersion: '1.21.11', loader: 'vanilla' }] }),
  );
  const frames = join(data, 'instances', 'alpha', 'mirn', 'frames');
  mkdirSync(frames, { recursive: true });
  symlinkSync(join(data, 'instances', 'alpha'), join(appData, '.minecraft'));
  writeFileSync(join(frames, 'held.json'), JSON.stringify({ title: 'Held' }));
  writeFileSync(join(frames, 'held.jpg'), 'old cover');
  const video = join(frames, 'held.mp4');
  expect(spawnSync('mkfifo', [video]).status).toBe(0);
  // A stream that the encoder reads from a pipe as it comes.
  const stream = execFileSync('ffmpeg', [
    '-v',
    'error',
    '-f',
    'lavfi',
    '-i',
    'testsrc=size=160x120:rate=10',
    '-t',
    '1',
    '-f',
    'mpegts',
    '-',
  ]);
  const launcher = await startLauncher({ appData });

  const covered = launcher.request('framesCover', ['_minecraft/held', 0]);
  // Opening the pipe waits for the encoder to open the video; the encoder then waits for what the test writes. A
  // cover that ends without reading it fails the test with its reply.
  const writer = await Promise.race([
    open(video, 'w'),
    covered.then((reply) => {
      throw new Error(`the cover ended first: ${JSON.stringify(reply)}`);
    }),
  ]);
  expect(await launcher.request('framesDelete', ['alpha/held'])).toMatchObject({ ok: true });
  await writer.writeFile(stream);
  await writer.close();

  expect(await covered).toMatchObject({ ok: false, error: 'held.mp4 is gone' });
  expect(readdirSync(frames)).toEqual([]);
});
