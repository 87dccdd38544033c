// The overlay redraws at 3840 x 2160 in at most twice a memset of its frame, and a tick with nothing changed
// draws nothing: it costs a small part of one memset.
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

export default async function measure({ build }) {
  const { stdout } = await run(join(build, 'bench-overlay'));
  const micros = new Map(
    stdout
      .trim()
      .split('\n')
      .slice(1)
      .map((line) => line.split(' '))
      .map(([what, value]) => [what, Number(value)]),
  );
  const unchangedFrames = micros.get('unchanged-frames');
  if (unchangedFrames > 1) throw new Error(`${unchangedFrames} frames drawn by ticks with nothing changed`);
  return [
    {
      name: 'overlay redraw at 3840x2160',
      value: micros.get('redraw'),
      reference: micros.get('memset'),
      unit: 'µs',
      limit: 2,
      note: 'reference: a memset of the frame',
    },
    {
      name: 'overlay tick with nothing changed',
      value: micros.get('unchanged'),
      reference: micros.get('memset'),
      unit: 'µs',
      limit: 0.1,
      note: `reference: a memset of the frame; frames drawn: ${unchangedFrames}`,
    },
  ];
}
