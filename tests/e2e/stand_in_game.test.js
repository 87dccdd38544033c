import { execFile } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { clientJar, MAIN_CLASS } from '../services/mojang/programs.js';
import { expect, test } from './kit/fixtures.js';
import { windowsPath } from './kit/programs.js';

// The stand-in game, on a real Java natively and as the native javaw.exe under Wine: what launch tests rely on.

const run = promisify(execFile);

let folder;
let jar;
let project;
test.beforeEach(async ({ project: current }) => {
  project = current;
  folder = mkdtempSync(join(tmpdir(), 'mirn game ü '));
  jar = join(folder, 'client.jar');
  writeFileSync(jar, await clientJar('1.21.11'));
});
test.afterEach(() => folder && rmSync(folder, { recursive: true, force: true }));

function gameCommand(java) {
  if (project.platform !== 'wine') return ['java', ['-Djava.awt.headless=true', ...java]];
  const game = join(project.build, 'stand-in-game', 'javaw.exe');
  const windows = java.map((argument) => (argument.startsWith('/') ? windowsPath(argument) : argument));
  return [join(project.root, 'tools/with-wine.sh'), [windowsPath(game), ...windows]];
}

async function play(script, { file = false, args = [] } = {}) {
  const gameDir = join(folder, 'instance');
  const property = [];
  if (file) {
    mkdirSync(gameDir, { recursive: true });
    writeFileSync(join(gameDir, 'standin-script.txt'), script);
  } else {
    property.push(`-Dstandin.script=${script}`);
  }
  const java = [...property, '-cp', jar, MAIN_CLASS, '--gameDir', gameDir, ...args];
  const ended = await run(...gameCommand(java)).then(
    ({ stdout }) => ({ code: 0, stdout }),
    (error) => ({ code: error.code, stdout: error.stdout }),
  );
  const log = readFileSync(join(gameDir, 'logs', 'latest.log'), 'utf8');
  return { ...ended, lines: ended.stdout.split(/\r?\n/).filter(Boolean), log, gameDir };
}

test('the stand-in game prints what the launcher reads and ends as its script says @system', async () => {
  const cases = [
    {
      script: 'exit:0',
      code: 0,
      has: ['[main/INFO]: Setting user: Steve', 'Sound engine started', '/INFO]: Stopping!'],
    },
    { script: 'stall exit:3', code: 3, lacks: ['Sound engine started', 'Stopping!'] },
    { script: 'print:3,token,exit:0', code: 0, has: ['Line 3', '(Session ID is token:secret:u-1)'] },
    { script: 'crash', code: 255, has: ['---- Minecraft Crash Report ----', '#@!@# Game crashed!'] },
    { script: 'die', code: 1, lacks: ['Stopping!'] },
  ];
  for (const { script, code, has = [], lacks = [] } of cases) {
    const game = await play(script, { args: ['--username', 'Steve', '--accessToken', 'secret', '--uuid', 'u-1'] });
    expect(game.code, script).toBe(code);
    for (const text of has) {
      expect(game.stdout, script).toContain(text);
      expect(game.log, script).toContain(text);
    }
    for (const text of lacks) expect(game.stdout, script).not.toContain(text);
    // Every line has the game's own shape, which the launcher's log filters look for.
    for (const line of game.lines.filter((line) => line.startsWith('['))) {
      expect(line, script).toMatch(/^\[\d\d:\d\d:\d\d\] \[[^/\]]+\/[A-Z]+\]: /);
    }
  }
});

test('the stand-in game joins the server of its command line and writes a crash report from its file @system', async () => {
  const joined = await play('exit:0', { args: ['--quickPlayMultiplayer', 'play.example.net:25570'] });
  expect(joined.stdout).toContain('Connecting to play.example.net, 25570');
  const old = await play('exit:0', { args: ['--server', 'old.example.net', '--port', '25565'] });
  expect(old.stdout).toContain('Connecting to old.example.net, 25565');

  const crashed = await play('crash', { file: true });
  expect(crashed.code).toBe(255);
  const reports = readdirSync(join(crashed.gameDir, 'crash-reports'));
  expect(reports).toEqual([expect.stringMatching(/^crash-\d{4}-\d\d-\d\d_\d\d\.\d\d\.\d\d-client\.txt$/)]);
  expect(readFileSync(join(crashed.gameDir, 'crash-reports', reports[0]), 'utf8')).toMatch(
    /^---- Minecraft Crash Report ----\n/,
  );
});
