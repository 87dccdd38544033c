const release = (id, date, javaMajor, more) => ({ id, type: 'release', date, javaMajor, assets: '29', ...more });

/** Newest first. `old` versions have `minecraftArguments` and a `natives` map; `javaMajor` 0 means no `javaVersion`. */
export const RELEASES = [
  release('26.3-snapshot-9', '2026-08-11', 25, { type: 'snapshot' }),
  release('26.2', '2026-06-16', 25),
  release('26.1.2', '2026-04-09', 25),
  release('26.1', '2026-03-24', 25),
  release('1.21.11', '2025-12-09', 21),
  release('1.21.8', '2025-07-17', 21),
  release('1.21.4', '2024-12-03', 21),
  release('1.21.1', '2024-08-08', 21),
  release('1.20.1', '2023-06-12', 17),
  release('1.14 Pre-Release 5', '2019-04-18', 8, { type: 'snapshot' }),
  release('1.12.2', '2017-09-18', 8, { old: true, assets: '1.12' }),
  release('1.8.9', '2015-12-03', 8, { old: true, assets: '1.8' }),
  release('1.6.4', '2013-09-19', 0, { old: true, assets: 'legacy' }),
  release('b1.7.3', '2011-07-07', 8, { old: true, assets: 'pre-1.6', type: 'old_beta', noServer: true }),
];

export const JAVA_COMPONENTS = {
  8: 'jre-legacy',
  17: 'java-runtime-gamma',
  21: 'java-runtime-delta',
  25: 'java-runtime-epsilon',
};
