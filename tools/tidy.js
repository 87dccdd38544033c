// Runs clang-tidy over the sources of one build folder, or over the files given, in parallel.
// The build's commands are GCC's; the flags that only GCC's precompiled headers understand are taken out first.
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { join, relative, resolve } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);
const root = resolve(import.meta.dirname, '..');
const [buildFolder, ...wanted] = process.argv.slice(2);
if (!buildFolder) {
  console.error('usage: node tools/tidy.js <build folder> [file...]');
  process.exit(2);
}

const gccOnly =
  /^-(fpch-preprocess|Winvalid-pch|Wno-restrict|Wno-maybe-uninitialized|Wa,.*|fno-sanitize-recover.*|fsanitize.*)$/;

/** The words of a command line as a POSIX shell would split it. */
function shellWords(line) {
  const words = [];
  let word = null;
  let quote = null;
  for (let index = 0; index < line.length; index++) {
    const c = line[index];
    if (quote === "'") {
      if (c === "'") quote = null;
      else word += c;
    } else if (c === '\\' && quote !== "'") {
      word = (word ?? '') + line[++index];
    } else if (c === '"' || c === "'") {
      if (quote === c) quote = null;
      else if (quote) word += c;
      else {
        quote = c;
        word ??= '';
      }
    } else if (/\s/.test(c) && !quote) {
      if (word !== null) words.push(word);
      word = null;
    } else {
      word = (word ?? '') + c;
    }
  }
  if (word !== null) words.push(word);
  return words;
}

function cleaned(command) {
  const words = command.arguments ?? shellWords(command.command);
  const kept = [];
  for (let index = 0; index < words.length; index++) {
    if (words[index] === '-include' && words[index + 1]?.includes('cmake_pch')) index++;
    else if (!gccOnly.test(words[index])) kept.push(words[index]);
  }
  return { directory: command.directory, file: command.file, arguments: kept };
}

const commands = JSON.parse(readFileSync(join(buildFolder, 'compile_commands.json'), 'utf8'))
  .filter((command) => /\.cpp$/.test(command.file))
  .filter((command) => relative(root, resolve(command.directory, command.file)).startsWith('src/'))
  .map(cleaned);
const chosen = wanted.length ? commands.filter((c) => wanted.some((w) => resolve(c.file) === resolve(w))) : commands;

const database = mkdtempSync(join(tmpdir(), 'mirn-tidy-'));
writeFileSync(join(database, 'compile_commands.json'), JSON.stringify(chosen));

const queue = [...chosen];
let failures = 0;
async function worker() {
  for (let command = queue.shift(); command; command = queue.shift()) {
    try {
      await run('clang-tidy', ['--quiet', '-p', database, command.file], { maxBuffer: 1 << 26 });
    } catch (error) {
      failures++;
      process.stdout.write(
        `${error.stdout}${error.stderr?.replace(/^\d+ warnings? (and \d+ errors? )?generated\.\n/gm, '')}`,
      );
    }
  }
}
const jobs = Number(process.env.MIRN_JOBS) || availableParallelism();
await Promise.all(Array.from({ length: jobs }, worker));
rmSync(database, { recursive: true, force: true });
if (failures) {
  console.error(`clang-tidy: ${failures} of ${chosen.length} files have findings`);
  process.exit(1);
}
