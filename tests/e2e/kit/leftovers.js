import { readdirSync, readFileSync } from 'node:fs';
import { windowsPath } from './programs.js';

// What a test started and left running. Every program the kit starts gets a data folder (APPDATA) of the test's
// own, and what those programs start inherits it: a process whose environment names one is the test's, whoever is
// its parent now, and no other test's, as parallel workers have folders of their own.

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function read(pid, file) {
  try {
    return readFileSync(`/proc/${pid}/${file}`, 'utf8');
  } catch {
    // Gone, or not ours to read.
    return '';
  }
}

/**
 * Wine's server and the programs of its session (services, devices, the desktop, the D-Bus session they start) are
 * started by whichever program came first into the prefix and serve every later one: they are the prefix's, not a
 * test's. A game under Wine is a program of the test's own folders.
 */
function isWineOwn(command, environment) {
  const program = command[0] ?? '';
  if (/(^|\/)wineserver[0-9]*$/.test(program) || /^[a-z]:\\windows\\/i.test(program)) return true;
  return /(^|\/)dbus-(launch|daemon)$/.test(program) && environment.some((entry) => entry.startsWith('WINEPREFIX='));
}

/**
 * Processes, other than this one, whose environment carries one of these APPDATA folders: [{pid, command}], with
 * long arguments cut short.
 */
export function processesWith(appDataFolders) {
  const entries = new Set(appDataFolders.flatMap((folder) => [`APPDATA=${folder}`, `APPDATA=${windowsPath(folder)}`]));
  const found = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name) || Number(name) === process.pid) continue;
    const environment = read(name, 'environ').split('\0');
    if (!environment.some((entry) => entries.has(entry))) continue;
    // A zombie has ended; its parent has yet to hear of it.
    if (/^\d+ \(.*\) Z/s.test(read(name, 'stat'))) continue;
    const command = read(name, 'cmdline').split('\0').filter(Boolean);
    if (isWineOwn(command, environment)) continue;
    // A game's class path would hide what names it, its main class.
    const shown = command.map((argument) => (argument.length > 160 ? `${argument.slice(0, 60)}…` : argument));
    found.push({ pid: Number(name), command: shown.join(' ') });
  }
  return found;
}

/**
 * Ends, by id, what still runs with these folders some time after the test ended its programs (those on their way
 * out get `grace` ms), and gives what had to be ended.
 */
export async function endLeftovers(appDataFolders, { grace = 3000 } = {}) {
  const deadline = Date.now() + grace;
  let left = processesWith(appDataFolders);
  while (left.length && Date.now() < deadline) {
    await sleep(100);
    left = processesWith(appDataFolders);
  }
  for (const { pid } of left) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {}
  }
  return left;
}

/** The error that fails a test which left these behind. */
export function leftoverError(left) {
  const lines = left.map(({ pid, command }) => `  ${pid} ${command.slice(0, 1000)}`);
  return new Error(`the test left ${left.length} process(es) running, which the kit ended:\n${lines.join('\n')}`);
}
