import { execFile } from 'node:child_process';
import { readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { expect, test } from './kit/fixtures.js';
import { freshFolder } from './kit/launcher.js';
import { programCommand } from './kit/programs.js';

// The full run's steps: a test program that crashes or hangs fails its step, and the run goes on to its summary.

const run = (command, args, env = process.env) =>
  promisify(execFile)(command, args, { encoding: 'utf8', env }).then(
    (result) => ({ code: 0, ...result }),
    (error) => error,
  );

async function step(project, limit, childArgs, deadline) {
  const folder = freshFolder('step');
  const record = join(folder, 'unit.step.json');
  const { command, commandArgs, env } = programCommand(project, 'test-child', childArgs, {});
  const budget = deadline === undefined ? [] : ['--deadline', String(deadline)];
  const ended = await run(
    'node',
    [
      join(project.root, 'tools/step.js'),
      '--limit',
      String(limit),
      ...budget,
      '--record',
      record,
      '--',
      command,
      ...commandArgs,
    ],
    env,
  );
  const summary = await run('node', [join(project.root, 'tools/summary.js'), join(folder, 'unit.json')]);
  const recorded = JSON.parse(readFileSync(record, 'utf8'));
  rmSync(folder, { recursive: true, force: true });
  return { ended, recorded, summary };
}

test('a test program that crashes fails its step at once, with its output @system', async ({ project }) => {
  const { ended, recorded, summary } = await step(project, 120, ['fault', 'unhandled']);
  expect(ended.code).not.toBe(0);
  expect(recorded.timedOut).toBe(false);
  expect(recorded.seconds).toBeLessThan(60);
  expect(summary.code).toBe(1);
  expect(summary.stdout).toMatch(/^unit: report missing; the step ended (with status \d+|by SIGSEGV) after /m);
  expect(summary.stdout.trim().split('\n').at(-1)).toBe('0 passed, 1 failed');
});

test('a test program that hangs is ended at its limit and reported @system', async ({ project }) => {
  const { ended, recorded, summary } = await step(project, 3, ['sleep', '600000']);
  expect(ended.code).toBe(124);
  expect(recorded.timedOut).toBe(true);
  expect(summary.stdout).toContain('unit: report missing; the step was ended at its limit of 3 s');
  expect(summary.code).toBe(1);
});

test("the run's deadline ends a step before its own limit, and a step that gets no time fails unrun", async ({
  project,
}) => {
  const now = Date.now() / 1000;
  const late = await step(project, 120, ['sleep', '600000'], now + 3);
  expect(late.ended.code).toBe(124);
  expect(late.recorded).toMatchObject({ timedOut: true, byDeadline: true });
  expect(late.recorded.limit).toBeLessThanOrEqual(3);
  expect(late.recorded.seconds).toBeLessThan(15);
  expect(late.summary.stdout).toMatch(
    /^unit: report missing; the step was ended at the run's deadline, after [23] s$/m,
  );
  expect(late.summary.code).toBe(1);

  const started = Date.now();
  const none = await step(project, 120, ['sleep', '600000'], now - 1);
  expect(Date.now() - started).toBeLessThan(5000);
  expect(none.ended.code).toBe(124);
  expect(none.recorded).toMatchObject({ notRun: true, timedOut: false });
  expect(none.summary.stdout).toContain('unit: report missing; the step was not run: no time was left of the run');
  expect(none.summary.stdout.trim().split('\n').at(-1)).toBe('0 passed, 1 failed');
});

test("Playwright's own limit stays below what its step gives it", async ({ project }) => {
  const globalTimeout = async (seconds) => {
    const script = "import('./playwright.config.js').then((c) => console.log(c.default.globalTimeout))";
    // Not this worker's environment, whose loader options would load the config as Playwright's own.
    const env = { PATH: process.env.PATH, MIRN_STEP_SECONDS: seconds };
    const { stdout } = await promisify(execFile)('node', ['-e', script], { cwd: project.root, env });
    return Number(stdout);
  };
  for (const seconds of [3000, 1800, 300, 60]) {
    const limit = await globalTimeout(String(seconds));
    expect(limit, `a step of ${seconds} s`).toBeGreaterThan(0);
    expect(limit, `a step of ${seconds} s`).toBeLessThan(seconds * 1000);
  }
  expect(await globalTimeout('')).toBe(45 * 60_000);
});
