// Writes the dances' music loops: short chiptune phrases synthesised here from note tables, so they are ours, and
// encoded as Ogg Vorbis by the ffmpeg of the build machine.
import { spawnSync } from 'node:child_process';
import { save } from '../kit/files.js';

const RATE = 22050;

// Per dance: tempo in beats per minute, then a lead and a bass line as MIDI note numbers per eighth (0 is a rest).
const LOOPS = {
  griddy: [128, [64, 0, 67, 64, 71, 0, 69, 67, 64, 0, 67, 64, 62, 64, 0, 0], [40, 40, 47, 47, 45, 45, 43, 43]],
  loser: [96, [60, 0, 59, 0, 57, 0, 55, 0, 53, 0, 55, 57, 55, 0, 0, 0], [36, 36, 35, 35, 33, 33, 31, 31]],
  floss: [140, [72, 74, 76, 72, 74, 76, 79, 0, 77, 76, 74, 72, 74, 0, 72, 0], [48, 48, 55, 55, 53, 53, 50, 55]],
  robot: [110, [60, 60, 0, 63, 0, 65, 65, 0, 60, 60, 0, 58, 0, 55, 0, 0], [36, 0, 36, 0, 39, 0, 41, 0]],
  hype: [150, [67, 71, 74, 79, 74, 71, 67, 71, 69, 72, 76, 81, 76, 72, 69, 0], [43, 43, 43, 43, 45, 45, 45, 45]],
  air_guitar: [120, [52, 55, 57, 0, 52, 55, 58, 57, 52, 55, 57, 0, 55, 52, 0, 0], [28, 28, 28, 28, 31, 31, 33, 33]],
};

const frequency = (note) => 440 * 2 ** ((note - 69) / 12);

/** One loop as 16-bit mono samples: a square lead, a triangle bass and a noise tick on each beat. */
function synthesise([bpm, lead, bass]) {
  const eighth = Math.round((RATE * 60) / bpm / 2);
  const total = eighth * lead.length;
  const samples = new Int16Array(total);
  let noise = 1;
  for (let i = 0; i < total; i++) {
    const step = Math.floor(i / eighth);
    const within = (i % eighth) / eighth;
    const t = i / RATE;
    let value = 0;
    if (lead[step]) value += 0.22 * Math.sign(Math.sin(2 * Math.PI * frequency(lead[step]) * t)) * (1 - within * 0.6);
    const low = bass[Math.floor(step / 2)];
    if (low) {
      const phase = (frequency(low) * t) % 1;
      value += 0.3 * (4 * Math.abs(phase - 0.5) - 1);
    }
    if (step % 2 === 0 && within < 0.08) {
      noise = (noise * 1103515245 + 12345) >>> 0;
      value += 0.12 * ((noise / 2 ** 32) * 2 - 1) * (1 - within / 0.08);
    }
    samples[i] = Math.max(-32767, Math.min(32767, Math.round(value * 32767)));
  }
  return Buffer.from(samples.buffer);
}

function encode(pcm) {
  const run = spawnSync(
    'ffmpeg',
    [
      '-hide_banner',
      '-loglevel',
      'error',
      '-f',
      's16le',
      '-ar',
      String(RATE),
      '-ac',
      '1',
      '-i',
      'pipe:0',
      '-c:a',
      'libvorbis',
      '-q:a',
      '3',
      '-f',
      'ogg',
      'pipe:1',
    ],
    { input: pcm, maxBuffer: 16 * 1024 * 1024 },
  );
  if (run.error || run.status !== 0)
    throw new Error(`ffmpeg could not encode the emote music: ${run.error ?? run.stderr}`);
  return run.stdout;
}

export default async function generate(folder) {
  for (const [name, loop] of Object.entries(LOOPS))
    await save(folder, `emote-music/${name}.ogg`, encode(synthesise(loop)));
}
