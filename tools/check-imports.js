// Holds every function that a Windows program imports to the DLL that documents it, as the table gives it. Some
// import libraries carry other DLLs' functions too, and a program bound to the wrong DLL does not start at all on a
// Windows where that DLL lacks the function.
// node tools/check-imports.js <objdump> <table> <program>...
import { execFileSync } from 'node:child_process';
import { readFileSync, rmSync } from 'node:fs';
import { basename, relative } from 'node:path';

const [objdump, tablePath, ...programs] = process.argv.slice(2);

/// Function name to DLL; a DLL whose entry is "*" may give any function.
function readTable(text) {
  const table = new Map();
  const open = new Set();
  let dll = null;
  for (const raw of text.split('\n')) {
    const line = raw.replace(/#.*/, '').trimEnd();
    if (!line.trim()) continue;
    if (!/^\s/.test(line)) {
      dll = line.toLowerCase();
      continue;
    }
    if (line.trim() === '*') open.add(dll);
    else table.set(line.trim(), dll);
  }
  return { table, open };
}

/// [dll, function] for each import; a function imported by ordinal reads as "ordinal N".
function importsOf(program) {
  const headers = execFileSync(objdump, ['-p', program], { encoding: 'utf8', maxBuffer: 64 << 20 });
  const found = [];
  let dll = null;
  for (const line of headers.split('\n')) {
    const named = /^\tDLL Name: (\S+)/.exec(line);
    if (named) dll = named[1].toLowerCase();
    else if (!line.trim()) dll = null;
    else if (dll && !line.startsWith('\tvma:')) {
      const entry = /^\t[0-9a-f]+\t\s*(\d+)\s+(\S+)?\s*$/.exec(line);
      if (entry) found.push([dll, entry[2] ?? `ordinal ${entry[1]}`]);
    }
  }
  return found;
}

const { table, open } = readTable(readFileSync(tablePath, 'utf8'));
const where = relative(process.cwd(), tablePath);
const problems = [];
for (const program of programs) {
  const before = problems.length;
  for (const [dll, name] of importsOf(program)) {
    const documented = table.get(name);
    if (documented === dll || (!documented && open.has(dll))) continue;
    problems.push(
      documented
        ? `${basename(program)} imports ${name} from ${dll}, which ${documented} documents: reorder the libraries`
        : `${basename(program)} imports ${name} from ${dll}: add it to ${where} under the DLL that documents it`,
    );
  }
  // The build does not record a failed step, so a program left in place would pass as linked next time.
  if (problems.length > before) rmSync(program, { force: true });
}

if (problems.length) {
  console.error([...new Set(problems)].join('\n'));
  process.exit(1);
}
