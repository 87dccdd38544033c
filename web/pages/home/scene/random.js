// The scene's one random source: a 32-bit linear congruential generator, so a seed always gives the same world.

/** A function answering values in [0, 1) from the seed's sequence. */
export function seeded(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 4294967296;
  };
}

/** The nearest integer, halves going up. */
export const nearest = (v) => Math.floor(v + 0.5);
