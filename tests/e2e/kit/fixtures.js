import { test as base } from '@playwright/test';
import { startClient } from './display.js';
import { removeFreshFolders, startLauncher } from './launcher.js';
import { endLeftovers, leftoverError } from './leftovers.js';
import { enterKeptWineSession, projectOf } from './programs.js';

export { expect } from '@playwright/test';

// Every launcher or client that a test starts is ended in teardown, and a failed test keeps what they said. What
// they started and the test did not end, such as a game, is ended then too, and fails the test.

async function failOnLeftovers(started) {
  const left = await endLeftovers([...new Set(started.map((program) => program.appData))]);
  if (left.length) throw leftoverError(left);
}

async function attachOnFailure(testInfo, name, parts) {
  if (testInfo.status === testInfo.expectedStatus) return;
  await testInfo.attach(name, { body: parts.filter(Boolean).join('\n\n'), contentType: 'text/plain' });
}

export const test = base.extend({
  project: async ({}, use, testInfo) => use(projectOf(testInfo)),

  // Torn down after the programs, whose folders these may be: a data folder with a game jar weighs megabytes.
  freshFolders: [
    async ({}, use) => {
      await use();
      removeFreshFolders();
    },
    { auto: true },
  ],

  // Wine's tests share one kept session; an earlier test may have ended it for a display of its own.
  wineSession: [
    async ({ project }, use) => {
      if (project.platform === 'wine') await enterKeptWineSession(project);
      await use();
    },
    { auto: true },
  ],

  startLauncher: async ({ project, freshFolders: _ }, use, testInfo) => {
    const started = [];
    await use(async (options) => {
      const launcher = await startLauncher(project, options);
      started.push(launcher);
      return launcher;
    });
    for (const [index, launcher] of started.entries()) {
      const lines = launcher.driver.connections.flatMap((c) => c.lines.map((l) => `${c.pid} ${JSON.stringify(l)}`));
      await attachOnFailure(testInfo, `launcher ${index + 1}`, [
        lines.join('\n'),
        launcher.driver.errors.length && `driver errors:\n${launcher.driver.errors.join('\n')}`,
        launcher.stderr && `stderr:\n${launcher.stderr}`,
      ]);
    }
    // The last first: a later launcher may use the folders of an earlier one, whose end removes them.
    for (const launcher of [...started].reverse()) await launcher.stop();
    await failOnLeftovers(started);
  },

  startClient: async ({ project, freshFolders: _ }, use, testInfo) => {
    const started = [];
    await use(async (options) => {
      const client = await startClient(project, options);
      started.push(client);
      return client;
    });
    for (const [index, client] of started.entries()) {
      await attachOnFailure(testInfo, `client ${index + 1}`, [client.stderr]);
      await client.stop();
    }
    await failOnLeftovers(started);
  },
});
