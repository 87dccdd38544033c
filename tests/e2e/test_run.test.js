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

async function step(project, limit, childArgs) {
  const folder = freshFolder('step');
  const record = join(folder, 'unit.step.json');
  const { command, commandArgs, env } = programCommand(project, 'test-child', childArgs, {});
  const ended = await run(
    'node',
    [join(project.root, 'tools/step.js'), '--limit', String(limit), '--record', record, '--', command, ...commandArgs],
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
