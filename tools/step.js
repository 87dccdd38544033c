// Runs one step of the test run with a time limit, and records how it ended for tools/summary.js.
//   node tools/step.js --limit SECONDS --record FILE -- program [arguments...]
// The program and everything it starts form a process group of their own: past the limit the group gets SIGTERM,
// and SIGKILL ten seconds later. The step's output passes through unchanged, and its exit code is the program's
// (124 when it was ended), so a crash or a hang fails its step and the run goes on to its summary.
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';

const GRACE_MS = 10_000;

function parse(argv) {
  const split = argv.indexOf('--');
  const options = argv.slice(0, split < 0 ? argv.length : split);
  const value = (name) => options[options.indexOf(name) + 1];
  const limit = Number(value('--limit'));
  const record = value('--record');
  const command = split < 0 ? [] : argv.slice(split + 1);
  if (!(limit > 0) || !record || command.length === 0) {
    console.error('usage: node tools/step.js --limit SECONDS --record FILE -- program [arguments...]');
    process.exit(2);
  }
  return { limit, record, command };
}

const { limit, record, command } = parse(process.argv.slice(2));
const started = Date.now();
const child = spawn(command[0], command.slice(1), { stdio: 'inherit', detached: true });
let timedOut = false;

const signalGroup = (signal) => {
  try {
    process.kill(-child.pid, signal);
  } catch {
    // The group has ended already.
  }
};
const limitTimer = setTimeout(() => {
  timedOut = true;
  console.error(`step: ${command[0]} ran past its limit of ${limit} s and is ended`);
  signalGroup('SIGTERM');
  setTimeout(() => signalGroup('SIGKILL'), GRACE_MS).unref();
}, limit * 1000);
// Whoever ends this step ends its program too.
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.on(signal, () => signalGroup(signal));

function finish(outcome) {
  clearTimeout(limitTimer);
  // Helpers that the program left behind in its group end with it.
  signalGroup('SIGKILL');
  const seconds = Math.round((Date.now() - started) / 100) / 10;
  writeFileSync(record, `${JSON.stringify({ command, limit, seconds, timedOut, ...outcome })}\n`);
  process.exit(timedOut ? 124 : (outcome.status ?? 128));
}

child.on('error', (error) => finish({ status: null, signal: null, error: error.message }));
child.on('exit', (status, signal) => finish({ status, signal }));
