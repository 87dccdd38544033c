// How every case measures the two sides of a row: in turns (A B A B ...), several times, with each side's figure
// taken from all of its samples. A slow moment of a shared machine then falls on one sample of one side, and the
// lowest or the median of several passes it by, where one run of each side would let it decide the ratio.

/**
 * Runs `sides` (name to async function) in turns for `rounds` rounds and resolves to each side's samples, in the
 * order they were taken. A side may give a number or an object of numbers; each round is given its number.
 */
export async function inTurns(rounds, sides) {
  const samples = Object.fromEntries(Object.keys(sides).map((side) => [side, []]));
  for (let round = 0; round < rounds; round++) {
    for (const [side, measure] of Object.entries(sides)) samples[side].push(await measure(round));
  }
  return samples;
}

const numbers = (samples, key) => samples.map((sample) => (key === undefined ? sample : sample[key]));

/** The lowest sample (of `key` where samples are objects): for times, which a busy machine only ever lengthens. */
export const lowest = (samples, key) => Math.min(...numbers(samples, key));

/** The median sample (of `key`): for what a busy machine moves either way, such as memory. */
export function median(samples, key) {
  const sorted = numbers(samples, key).sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

/** Milliseconds that `action` took, and what it resolved to. */
export async function timed(action) {
  const start = process.hrtime.bigint();
  const result = await action();
  return { ms: Number(process.hrtime.bigint() - start) / 1e6, result };
}
