// Reads the reports that the test runners left behind and prints one total. A failed test, or a report that is
// missing or unreadable, fails the run.
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';

function readReport(file) {
  try {
    return JSON.parse(readFileSync(file, 'utf8'));
  } catch (error) {
    return { unreadable: error.code === 'ENOENT' ? 'missing' : `unreadable (${error.message})` };
  }
}

/** GoogleTest's --gtest_output=json. */
function unitOutcomes(report) {
  const outcomes = [];
  for (const suite of report.testsuites ?? []) {
    for (const test of suite.testsuite ?? []) {
      const name = `${suite.name}.${test.name}`;
      if (test.result === 'SKIPPED' || test.status === 'NOTRUN') outcomes.push({ name, status: 'skipped' });
      else if (test.failures?.length) outcomes.push({ name, status: 'failed', detail: test.failures[0].failure });
      else outcomes.push({ name, status: 'passed' });
    }
  }
  return outcomes;
}

/** Playwright's json reporter. A flaky test counts as failed: retries must not hide it. */
function e2eOutcomes(report) {
  const outcomes = [];
  const visit = (suite, path) => {
    for (const spec of suite.specs ?? []) {
      for (const test of spec.tests ?? []) {
        const name = `[${test.projectName}] ${[...path, spec.title].filter(Boolean).join(' › ')}`;
        const status = { expected: 'passed', skipped: 'skipped' }[test.status] ?? 'failed';
        const error = test.results?.findLast((result) => result.error)?.error;
        outcomes.push({ name, status, detail: error?.message });
      }
    }
    for (const child of suite.suites ?? []) visit(child, [...path, child.title]);
  };
  for (const suite of report.suites ?? []) visit(suite, [suite.file === suite.title ? suite.title : suite.title]);
  for (const error of report.errors ?? []) outcomes.push({ name: 'test run', status: 'failed', detail: error.message });
  return outcomes;
}

/** How the step that wrote a report ended, from tools/step.js's record beside it; null without one. */
function stepOf(file) {
  try {
    return JSON.parse(readFileSync(file.replace(/\.json$/, '.step.json'), 'utf8'));
  } catch {
    return null;
  }
}

function ending(step) {
  if (step.notRun) return 'was not run: no time was left of the run';
  if (step.timedOut && step.byDeadline) return `was ended at the run's deadline, after ${step.limit} s`;
  if (step.timedOut) return `was ended at its limit of ${step.limit} s`;
  if (step.error) return `could not start (${step.error})`;
  if (step.signal) return `ended by ${step.signal} after ${step.seconds} s`;
  return `ended with status ${step.status} after ${step.seconds} s`;
}

let passed = 0;
let failed = 0;
let skipped = 0;
for (const file of process.argv.slice(2)) {
  const report = readReport(file);
  const label = basename(file, '.json');
  const step = stepOf(file);
  if (report.unreadable) {
    console.log(`${label}: report ${report.unreadable}${step ? `; the step ${ending(step)}` : ''}`);
    failed++;
    continue;
  }
  const outcomes = report.testsuites ? unitOutcomes(report) : e2eOutcomes(report);
  const count = (status) => outcomes.filter((outcome) => outcome.status === status).length;
  console.log(`${label}: ${count('passed')} passed, ${count('failed')} failed, ${count('skipped')} skipped`);
  for (const outcome of outcomes.filter((o) => o.status === 'failed')) {
    console.log(`  FAILED ${outcome.name}`);
    if (outcome.detail) console.log(`    ${outcome.detail.split('\n').slice(0, 6).join('\n    ')}`);
  }
  if (outcomes.length === 0) {
    console.log(`${label}: ran no test`);
    failed++;
  }
  // A report that shows no failure from a step that did not end cleanly: it crashed or hung after writing it.
  if (step && (step.timedOut || step.status !== 0) && count('failed') === 0) {
    console.log(`${label}: the step ${ending(step)}`);
    failed++;
  }
  passed += count('passed');
  failed += count('failed');
  skipped += count('skipped');
}
console.log(`${passed} passed, ${failed} failed${skipped ? `, ${skipped} skipped` : ''}`);
process.exit(failed ? 1 : 0);
