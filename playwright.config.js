import { defineConfig } from '@playwright/test';

// `linux` runs the native programs, `wine` the Windows ones; only tests that touch the system need both.
export default defineConfig({
  testDir: 'tests/e2e',
  testMatch: '**/*.test.js',
  timeout: 60_000,
  fullyParallel: true,
  // Below what the full run's step gives it (tools/step.js says how much), so that a run that hangs still reports
  // what it did: stopping the workers and writing the report takes up to two minutes.
  globalTimeout: Math.max(1, Math.min(45 * 60, (Number(process.env.MIRN_STEP_SECONDS) || Infinity) - 120)) * 1000,
  reporter: process.env.CI ? 'dot' : 'list',
  outputDir: 'test-results',
  projects: [
    {
      name: 'linux',
      metadata: { platform: 'linux', build: process.env.MIRN_LINUX_BUILD ?? 'build/linux', timeout: 10_000 },
    },
    {
      name: 'wine',
      // A new Wine prefix takes its time once. The programs of one prefix share its server and its desktop window,
      // which go down with the display of whichever run started them: one at a time.
      timeout: 180_000,
      workers: 1,
      grep: /@system/,
      metadata: { platform: 'wine', build: process.env.MIRN_WINDOWS_BUILD ?? 'build/windows', timeout: 30_000 },
    },
  ],
});
