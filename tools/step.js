// Runs one step of the test run with a time limit, and records how it ended for tools/summary.js.
//   node tools/step.js --limit SECONDS [--deadline EPOCH_SECONDS] --record FILE -- program [arguments...]
// The program and everything it starts form a process group of their own: past the limit the group gets SIGTERM,
// and SIGKILL ten seconds later. `--deadline` is when the whole run must be over: the step gets the smaller of its
// limit and what is left, and none at all when nothing is. The program hears its limit in MIRN_STEP_SECONDS. The
// step's output passes through unchanged, and its exit code is the program's (124 when it was ended or not run), so
// a crash or a hang fails its step and the run goes on to its summary.
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';

const GRACE_MS = 10_000;

function parse(argv) {
  const split = argv.indexOf('--');
  const options = argv.slice(0, split < 0 ? argv.length : split);
  const value = (name) => (options.includes(name) ? options[options.indexOf(name) + 1] : undefined);
  const limit = Number(value('--limit'));
  const deadline = value('--deadline') === undefined ? Number.POSITIVE_INFINITY : Number(value('--deadline'));
  const record = value('--record');
  const command = split < 0 ? [] : argv.slice(split + 1);
  if (!(limit > 0) || Number.isNaN(deadline) || !record || command.length === 0) {
    console.error(
      'usage: node tools/step.js --limit SECONDS [--deadline EPOCH_SECONDS] --record FILE -- program [arguments...]',
    );
    process.exit(2);
  }
  return { limit, deadline, record, command };
}

const { limit: ownLimit, deadline, record, command } = parse(process.argv.slice(2));
const started = Date.now();
const left = Math.floor(deadline - started / 1000);
const limit = Math.min(ownLimit, left);
const byDeadline = limit < ownLimit;

const write = (outcome) =>
  writeFileSync(
    record,
    `${JSON.stringify({ command, limit, byDeadline, seconds: Math.round((Date.now() - started) / 100) / 10, ...outcome })}\n`,
  );

if (limit < 1) {
  console.error(`step: no time is left of the run for ${command[0]}, which is not run`);
  write({ notRun: true, timedOut: false, status: null, signal: null });
  process.exit(124);
}

const child = spawn(command[0], command.slice(1), {
  stdio: 'inherit',
  detached: true,
  env: { ...process.env, MIRN_STEP_SECONDS: String(limit) },
});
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
  const which = byDeadline ? "the run's deadline" : 'its limit';
  console.error(`step: ${command[0]} ran past ${which} (${limit} s) and is ended`);
  signalGroup('SIGTERM');
  setTimeout(() => signalGroup('SIGKILL'), GRACE_MS).unref();
}, limit * 1000);
// Whoever ends this step ends its program too.
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.on(signal, () => signalGroup(signal));

function finish(outcome) {
  clearTimeout(limitTimer);
  // Helpers that the program left behind in its group end with it.
  signalGroup('SIGKILL');
  write({ timedOut, ...outcome });
  process.exit(timedOut ? 124 : (outcome.status ?? 128));
}

child.on('error', (error) => finish({ status: null, signal: null, error: error.message }));
child.on('exit', (status, signal) => finish({ status, signal }));
