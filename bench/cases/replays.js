// `replaysList` over 500 replays and 500 Frames in one game folder, beside the same list over 50 and 50: finding
// which replays have a Frame must not read the Frames once per replay. The reference's listings go to ten data folders
// of 50 in turn, so that a round of either side reads as many different files: ten listings of one folder would find
// its files and their records still in the processor's cache, which a listing of 500 cannot, and the row would weigh
// the cache and not the list.
import { execFile } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { inTurns, lowest } from '../turns.js';

const run = promisify(execFile);

function fill(appData, count) {
  const game = join(appData, '.quarlix-launcher', 'instances', 'bench');
  const replays = join(game, 'mirn', 'replays');
  const frames = join(game, 'mirn', 'frames');
  mkdirSync(replays, { recursive: true });
  mkdirSync(frames, { recursive: true });
  for (let i = 0; i < count; i++) {
    const meta = { title: `Replay ${i}`, created: 1_700_000_000_000 + i, seconds: 30, players: ['Steve', 'Alex'] };
    writeFileSync(join(replays, `replay-${i}.zclip`), 'recording');
    writeFileSync(
      join(replays, `replay-${i}.json`),
      JSON.stringify({ ...meta, server: 'play.example', highlight: 'kill' }),
    );
    writeFileSync(join(replays, `replay-${i}.png`), 'png');
    writeFileSync(join(frames, `frame-${i}.mp4`), 'video');
    writeFileSync(join(frames, `frame-${i}.json`), JSON.stringify({ ...meta, source: `bench/r/replay-${i * 2}` }));
  }
}

/** One listing's milliseconds, in the fastest of 15 rounds of `listings` each, which take `folders` in turn. */
async function listing(build, appData, count, listings, folders = []) {
  const { stdout } = await run(join(build, 'bench-replays'), ['15', String(listings), ...folders], {
    env: { ...process.env, APPDATA: appData },
  });
  const [ms, listed] = stdout.trim().split(' ').map(Number);
  if (listed !== count) throw new Error(`listed ${listed} of ${count} replays`);
  return ms;
}

export default async function measure({ build }) {
  const work = mkdtempSync(join(tmpdir(), 'bench-replays '));
  try {
    const small = Array.from({ length: 10 }, (_, i) => join(work, `App Daten 50 ${i}`));
    const large = join(work, 'App Daten 500');
    for (const folder of small) fill(folder, 50);
    fill(large, 500);
    const samples = await inTurns(5, {
      // Ten listings of small folders take as long as one of the large, so that a round of either side is as
      // likely to meet a quiet moment of the machine.
      reference: () => listing(build, small[0], 50, 10, small),
      value: () => listing(build, large, 500, 1),
    });
    return [
      {
        name: 'replaysList, 500 replays and 500 Frames',
        value: lowest(samples.value),
        reference: lowest(samples.reference),
        unit: 'ms',
        limit: 12,
        note: 'vs 50 and 50',
      },
    ];
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}
