import { defineConfig } from '@playwright/test';

// `linux` runs the native programs, `wine` the Windows ones; only tests that touch the system need both.
export default defineConfig({
  testDir: 'tests/e2e',
  testMatch: '**/*.test.js',
  timeout: 60_000,
  fullyParallel: true,
  // Below the full run's limit for this step, so that a run that hangs still reports what it did.
  globalTimeout: 45 * 60_000,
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
